// Writer of the engine's curve files: the line "curve_quelmar", the curve's
// name, its type ("bspline" or "catmullrom", the two the loader accepts),
// the point count, then one "x y z" line per control point with six
// decimals. Lines end in a bare line feed.
#ifndef TOOLS_CURVES_CURVE_WRITE_H_
#define TOOLS_CURVES_CURVE_WRITE_H_

#include <vector>

struct CurvePoint {
	float x, y, z;
};

// Returns false (after a message on stderr naming the file) when the file
// cannot be written, or when the type is not one the loader accepts.
bool write_curve_file(const char *path, const char *name, const char *type, const std::vector<CurvePoint> &points);

#endif  // TOOLS_CURVES_CURVE_WRITE_H_
