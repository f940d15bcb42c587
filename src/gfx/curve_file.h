// The curve file: a text format of its own. Line by line:
//
//   curve_quelmar
//   <name>
//   <type: bspline, catmullrom, bezier or polyline>
//   <point count>
//   <x> <y> <z>        one line per point, "%f %f %f"
//
// Lines end in a single line feed. The reader accepts only the bspline and
// catmullrom types, although the writer writes all four.
#ifndef GFX_CURVE_FILE_H_
#define GFX_CURVE_FILE_H_

#include "gfx/curves.h"

// A new curve read from the file (the caller owns it), or null after logging
// why with the file name.
Curve *load_curve(const char *path);

// Writes the curve's name, type and points; false after logging why. A curve
// of none of the four classes is refused before the file is touched; a file
// that fails while being written is removed rather than left half written.
bool save_curve(const char *path, const Curve *curve);

#endif  // GFX_CURVE_FILE_H_
