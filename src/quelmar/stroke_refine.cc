#include "quelmar/stroke_refine.h"

#include <math.h>

namespace {

// Finely sampled lines are reduced in runs of about this many points, so
// that the reduction's cost stays linear however long the stroke is; a run
// ends at one of the curve's own points.
const size_t run_length = 64;

// Squared distance of p from the segment a to b.
float distance_sq_from_segment(const Vector3 &p, const Vector3 &a, const Vector3 &b)
{
	Vector3 ab = b - a;
	float len_sq = ab.length_sq();
	float f = len_sq > 0.0f ? dot_product(p - a, ab) / len_sq : 0.0f;
	f = fmaxf(0.0f, fminf(1.0f, f));
	return (p - (a + ab * f)).length_sq();
}

}  // namespace

bool StrokeRefiner::refine(const Vector3 *raw, const Vector3 *world, const float *u, int count,
		CurveXformFunc func, const Matrix4x4 &xform, float spacing, float tolerance)
{
	// The node's matrix alone keeps straight lines straight: only a
	// transform function can put detail between the curve's points.
	if(!func || !(spacing > 0.0f) || count < 2) return false;

	int first = 0;
	while(first < count - 1 && (raw[first + 1] - raw[first]).length() <= spacing) first++;
	if(first == count - 1) return false;

	out_points.assign(world, world + first + 1);
	out_u.assign(u, u + first + 1);
	run_points.clear();
	run_u.clear();
	for(int j = first; j < count - 1; j++) {
		float len = (raw[j + 1] - raw[j]).length();
		if(!(len > spacing)) {
			if(!run_points.empty()) flush_run(tolerance);
			out_points.push_back(world[j + 1]);
			out_u.push_back(u[j + 1]);
			continue;
		}
		int pieces = len < spacing * max_pieces ? (int)ceilf(len / spacing) : max_pieces;
		if(run_points.empty()) {
			run_points.push_back(world[j]);
			run_u.push_back(u[j]);
		}
		sample_line(raw, world, u, j, pieces, func, xform);
		if(run_points.size() >= run_length) flush_run(tolerance);
	}
	if(!run_points.empty()) flush_run(tolerance);
	return true;
}

void StrokeRefiner::sample_line(const Vector3 *raw, const Vector3 *world, const float *u, int j,
		int pieces, CurveXformFunc func, const Matrix4x4 &xform)
{
	Vector3 step = (raw[j + 1] - raw[j]) / (float)pieces;
	float u_step = (u[j + 1] - u[j]) / (float)pieces;
	for(int f = 1; f < pieces; f++) {
		run_points.push_back(func(raw[j] + step * (float)f).transformed(xform));
		run_u.push_back(u[j] + u_step * (float)f);
	}
	// The curve's own point, exactly as the stroke has it.
	run_points.push_back(world[j + 1]);
	run_u.push_back(u[j + 1]);
}

// Douglas and Peucker's reduction: the point furthest from the segment
// between a range's ends stays when it lies further than tolerance, and
// splits the range in two.
void StrokeRefiner::flush_run(float tolerance)
{
	int n = (int)run_points.size();
	run_keep.assign(n, 0);
	run_keep[0] = run_keep[n - 1] = 1;
	float tolerance_sq = tolerance * tolerance;

	pending.clear();
	pending.push_back(0);
	pending.push_back(n - 1);
	while(!pending.empty()) {
		int b = pending.back();
		pending.pop_back();
		int a = pending.back();
		pending.pop_back();

		int furthest = -1;
		float furthest_sq = tolerance_sq;
		for(int k = a + 1; k < b; k++) {
			float d = distance_sq_from_segment(run_points[k], run_points[a], run_points[b]);
			if(d > furthest_sq) {
				furthest_sq = d;
				furthest = k;
			}
		}
		if(furthest < 0) continue;
		run_keep[furthest] = 1;
		pending.push_back(a);
		pending.push_back(furthest);
		pending.push_back(furthest);
		pending.push_back(b);
	}

	for(int k = 1; k < n; k++) {
		if(!run_keep[k]) continue;
		out_points.push_back(run_points[k]);
		out_u.push_back(run_u[k]);
	}
	run_points.clear();
	run_u.clear();
}
