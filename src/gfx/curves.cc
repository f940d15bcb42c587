/*
 * Implements the curve classes. Each subclass gives a segment count and an interpolate that, once
 * it has enough points, sends t through map_parameter and find_segment to get a segment and a
 * local parameter. With arc parametrisation on, map_parameter maps t through a table of sampled
 * arc lengths and then an optional ease curve. parametrize builds that table on first use, and any
 * change to the points empties it. The sampling flag keeps the builder's own interpolate calls
 * from using the half-built table.
 */
#include "gfx/curves.h"

#include <math.h>

#include <algorithm>

#include "math/spline.h"

namespace {

// Samples in the arc-length table per curve segment.
const int samples_per_segment = 30;

// NaN goes to low, so evaluation never indexes with a garbage segment.
float clamp_unit(float t)
{
	return t > 1.0f ? 1.0f : (t >= 0.0f ? t : 0.0f);
}

}  // namespace

// ---- Curve ----

Curve::Curve()
	: sampling(false), arc_parametrization(false), ease_curve(0),
	ease_sample_count(100), xform_func(0)
{
}

Curve::~Curve() {}

void Curve::add_control_point(const Vector3 &p)
{
	control_points.push_back(p);
	// Emptying the table makes parametrize rebuild it for the new points on next use.
	samples.clear();
}

void Curve::remove_control_point(int index)
{
	if(index < 0 || index >= (int)control_points.size()) {
		return;
	}
	control_points.erase(control_points.begin() + index);
	samples.clear();
}

Vector3 *Curve::get_control_point(int index)
{
	int count = (int)control_points.size();
	if(!count) {
		return 0;
	}
	// Out-of-range indices are clamped rather than refused: index 10 on 4 points gives point 3.
	index = std::max(0, std::min(index, count - 1));
	return &control_points[index];
}

int Curve::get_point_count() const
{
	return (int)control_points.size();
}

void Curve::set_arc_parametrization(bool on)
{
	arc_parametrization = on;
}

void Curve::set_ease_curve(Curve *curve)
{
	ease_curve = curve;
}

void Curve::set_ease_sample_count(int count)
{
	ease_sample_count = count;
}

Vector3 Curve::operator()(float t) const
{
	Vector3 p = interpolate(t);
	// build_arc_table calls interpolate, not this, so arc lengths measure the curve before the
	// transform.
	return xform_func ? xform_func(p) : p;
}

void Curve::set_xform_func(CurveXformFunc func)
{
	xform_func = func;
}

void Curve::sample_arc_lengths()
{
	build_arc_table();
	arc_parametrization = true;
}

void Curve::build_arc_table() const
{
	samples.clear();
	// Example: 4 Catmull-Rom points give 3 segments, so 90 samples at t = 0, 1/89, …, 1. With no
	// segment the table stays empty, and parametrize returns s unchanged.
	int count = samples_per_segment * get_segment_count();
	if(count < 2) {
		return;
	}
	samples.resize(count);

	// interpolate calls map_parameter; while sampling is set, that only clamps t, so the table
	// records the curve's own parameter.
	sampling = true;
	Vector3 prev = interpolate(0.0f);
	float len = 0.0f;
	samples[0] = Vector2(0.0f, 0.0f);
	for(int i = 1; i < count; i++) {
		float t = (float)i / (float)(count - 1);
		Vector3 p = interpolate(t);
		len += (p - prev).length();
		samples[i] = Vector2(t, len);
		prev = p;
	}
	sampling = false;

	// A curve of zero length (all points equal) has no arc length to follow:
	// keep the parameter as it is rather than divide by zero.
	if(!(len > 0.0f) || !isfinite(len)) {
		for(int i = 0; i < count; i++) {
			samples[i].y = samples[i].x;
		}
		return;
	}
	for(int i = 0; i < count; i++) {
		samples[i].y /= len;
	}
	samples[count - 1].y = 1.0f;
}

float Curve::parametrize(float s) const
{
	if(samples.empty()) {
		build_arc_table();
		if(samples.empty()) {
			return s;
		}
	}

	// The first sample at or beyond s; the parameter is interpolated
	// linearly between it and the one before, so that the mapping is
	// continuous and never runs backwards.
	std::vector<Vector2>::const_iterator it = std::lower_bound(samples.begin(),
			samples.end(), s, [](const Vector2 &a, float len) { return a.y < len; });
	if(it == samples.end()) {
		return samples.back().x;
	}
	if(it == samples.begin()) {
		return it->x;
	}
	const Vector2 &lo = *(it - 1);
	const Vector2 &hi = *it;
	float span = hi.y - lo.y;
	// Two samples of equal length, where the curve does not move between them, would divide by
	// zero, so the later parameter is taken.
	if(!(span > 0.0f)) {
		return hi.x;
	}
	// Example: samples (0.5, 0.4) and (0.6, 0.55) with s = 0.5 give 0.5 + 0.1/0.15·0.1 ≈ 0.567.
	return lo.x + (s - lo.y) / span * (hi.x - lo.x);
}

float Curve::ease(float t) const
{
	// A curve that eases itself would recurse forever.
	if(!ease_curve || ease_curve == this) {
		return t;
	}
	// Turned on at each call, so the ease curve is read by its own arc length. Its clamped y is
	// the eased parameter.
	ease_curve->set_arc_parametrization(true);
	return clamp_unit(ease_curve->interpolate(t).y);
}

float Curve::map_parameter(float t) const
{
	t = clamp_unit(t);
	if(arc_parametrization && !sampling) {
		t = ease(parametrize(t));
	}
	return t;
}

void Curve::find_segment(float t, int segments, int *seg, float *frac)
{
	// Example: t = 0.55 over 3 segments gives x = 1.65, so segment 1 at 0.65. t = 1 gives x = 3,
	// which the else branch turns into segment 2 at 1, so no index passes the last segment.
	float x = t * (float)segments;
	int s = (int)x;
	if(s < segments) {
		*seg = s < 0 ? 0 : s;
		*frac = s < 0 ? 0.0f : x - floorf(x);
	} else {
		*seg = segments - 1;
		*frac = 1.0f;
	}
}

// ---- PolyLine ----

int PolyLine::get_segment_count() const
{
	return std::max(0, (int)control_points.size() - 1);
}

Vector3 PolyLine::interpolate(float t) const
{
	if(control_points.size() < 2) {
		return Vector3(0.0f, 0.0f, 0.0f);
	}
	int seg;
	float f;
	find_segment(map_parameter(t), get_segment_count(), &seg, &f);

	const Vector3 &p = control_points[seg];
	const Vector3 &q = control_points[seg + 1];
	return p + (q - p) * f;
}

// ---- BezierSpline ----

int BezierSpline::get_segment_count() const
{
	// Each segment takes its own four points, with none shared with the next; points past a
	// multiple of four are not used.
	return (int)control_points.size() / 4;
}

// The parameter is clamped like the other curves': below 0 the spline gives
// the start of its first segment, above 1 the end of its last.
Vector3 BezierSpline::interpolate(float t) const
{
	int segments = get_segment_count();
	if(segments < 1) {
		return Vector3(0.0f, 0.0f, 0.0f);
	}
	int seg;
	float f;
	find_segment(map_parameter(t), segments, &seg, &f);

	const Vector3 *p = &control_points[seg * 4];
	return bezier(p[0], p[1], p[2], p[3], f);
}

Vector3 BezierSpline::get_control_point(int index) const
{
	if(index < 0 || index >= (int)control_points.size()) {
		return Vector3(0.0f, 0.0f, 0.0f);
	}
	return control_points[index];
}

Vector3 BezierSpline::get_tangent(float t) const
{
	int segments = get_segment_count();
	if(segments < 1) {
		return Vector3(0.0f, 0.0f, 0.0f);
	}
	int seg;
	float f;
	find_segment(map_parameter(t), segments, &seg, &f);

	const Vector3 *p = &control_points[seg * 4];
	return bezier_tangent(p[0], p[1], p[2], p[3], f);
}

// ---- CatmullRomSpline ----

int CatmullRomSpline::get_segment_count() const
{
	return std::max(0, (int)control_points.size() - 1);
}

Vector3 CatmullRomSpline::interpolate(float t) const
{
	int count = (int)control_points.size();
	if(count < 2) {
		return Vector3(0.0f, 0.0f, 0.0f);
	}
	int seg;
	float f;
	find_segment(map_parameter(t), get_segment_count(), &seg, &f);

	const Vector3 &p1 = control_points[seg];
	const Vector3 &p2 = control_points[seg + 1];
	// At either end the missing neighbour is the segment's own end point, so the first and last
	// segments still have four values.
	const Vector3 &p0 = seg > 0 ? control_points[seg - 1] : p1;
	const Vector3 &p3 = seg + 2 < count ? control_points[seg + 2] : p2;

	return Vector3(catmull_rom_spline(Vector4(p0.x, p1.x, p2.x, p3.x), f),
			catmull_rom_spline(Vector4(p0.y, p1.y, p2.y, p3.y), f),
			catmull_rom_spline(Vector4(p0.z, p1.z, p2.z, p3.z), f));
}

// ---- BSpline ----

int BSpline::get_segment_count() const
{
	// Each segment reads four consecutive points from its own index, so 6 points give 3 segments
	// over points 0-3, 1-4 and 2-5.
	return std::max(0, (int)control_points.size() - 3);
}

Vector3 BSpline::interpolate(float t) const
{
	if(control_points.size() < 4) {
		return Vector3(0.0f, 0.0f, 0.0f);
	}
	int seg;
	float f;
	find_segment(map_parameter(t), get_segment_count(), &seg, &f);

	const Vector3 *p = &control_points[seg];
	return Vector3(bspline(Vector4(p[0].x, p[1].x, p[2].x, p[3].x), f),
			bspline(Vector4(p[0].y, p[1].y, p[2].y, p[3].y), f),
			bspline(Vector4(p[0].z, p[1].z, p[2].z, p[3].z), f));
}
