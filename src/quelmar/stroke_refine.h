// A stroke's transform sampled more finely than the curve's own steps.
//
// A stroke samples its curve at even parameter steps, fine enough for the
// curve's own bends. A transform function may add detail the curve does not
// have: the intro's wave ripples a few hundredths of a unit apart while the
// stroke steps several. Sampled only at the steps, the ripple is drawn
// wherever the steps happen to land on it: tips that fall short of its
// crests by a share drifting along the stroke (regular notches along the
// edges of a band), or a slow false wave where the steps nearly match its
// period. No test of the sampled points can tell that apart from a real
// shape, so the caller, who knows its transform, gives the spacing that its
// detail needs; the lines are sampled at that spacing and reduced again to
// the points that carry the shape (crests and troughs), so the stroke is
// drawn with about as many lines as before.
#ifndef QUELMAR_STROKE_REFINE_H_
#define QUELMAR_STROKE_REFINE_H_

#include <vector>

#include "gfx/curves.h"
#include "math/matrix.h"
#include "math/vector.h"

class StrokeRefiner {
public:
	// No line is cut into more pieces than this, however fine the spacing.
	static const int max_pieces = 32;

	// raw holds count points of the curve before its transform func, world
	// the same points after func and the node matrix xform, u their texture
	// coordinates. Every line whose raw length exceeds spacing is sampled
	// through func at most spacing apart, the raw curve taken as straight
	// between its own points; each run of such lines is then reduced to
	// the points that lie further than tolerance from the lines between the
	// points kept (the ends of a run and the curve's points between runs
	// stay). Returns false, leaving points() and u() alone, when no line
	// needs it (spacing 0 or less, no func, or every line short enough);
	// otherwise the chain to draw is in points() and u().
	bool refine(const Vector3 *raw, const Vector3 *world, const float *u, int count,
			CurveXformFunc func, const Matrix4x4 &xform, float spacing, float tolerance);

	// The refined chain; the caller may swap the vectors out.
	std::vector<Vector3> &points() { return out_points; }
	std::vector<float> &u() { return out_u; }

private:
	// The finely sampled run being reduced, and which of its points stay.
	std::vector<Vector3> run_points;
	std::vector<float> run_u;
	std::vector<char> run_keep;
	std::vector<int> pending;  // ranges still to reduce, two indices each
	std::vector<Vector3> out_points;
	std::vector<float> out_u;

	// Appends line j's points after its first, sampled in pieces.
	void sample_line(const Vector3 *raw, const Vector3 *world, const float *u, int j, int pieces,
			CurveXformFunc func, const Matrix4x4 &xform);
	// Moves the run's points that stay, all but its first, to the output.
	void flush_run(float tolerance);
};

#endif  // QUELMAR_STROKE_REFINE_H_
