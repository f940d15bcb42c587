// Curves: 3D paths through control points, evaluated at a parameter t in
// [0, 1]. Evaluation never fails: a curve with fewer points than its kind
// needs yields (0, 0, 0).
//
// With arc-length parametrisation on, t is first re-mapped so that equal
// steps of t cover equal lengths along the curve (through a table of
// sampled lengths, built on first use and discarded whenever the points
// change), and the result is then shaped by the ease curve, if any. The
// transform function, if any, is applied to every point operator() yields
// (not to interpolate(), and not to the samples of the length table).
#ifndef GFX_CURVES_H_
#define GFX_CURVES_H_

#include <string>
#include <vector>

#include "math/vector.h"

typedef Vector3 (*CurveXformFunc)(const Vector3 &p);

class Curve {
public:
	std::string name;  // scenes find curves by it; the curve file stores it

	Curve();
	virtual ~Curve();

	// The raw curve point at t (arc-length and ease settings applied, the
	// transform function not); (0, 0, 0) with too few points.
	virtual Vector3 interpolate(float t) const = 0;

	virtual void add_control_point(const Vector3 &p);
	// Does nothing for an index outside [0, point count).
	virtual void remove_control_point(int index);
	// The stored point, index clamped to [0, n - 1]; null for a curve without
	// points. The pointer is valid until the points next change.
	virtual Vector3 *get_control_point(int index);
	virtual int get_point_count() const;
	// All points, in order, for reading.
	const std::vector<Vector3> &get_control_points() const { return control_points; }
	virtual int get_segment_count() const = 0;

	// The table of arc lengths is built lazily on the first evaluation.
	virtual void set_arc_parametrization(bool on);
	// The ease curve is not owned; the y of its point at t shapes t. It only
	// has an effect with arc-length parametrisation on.
	virtual void set_ease_curve(Curve *curve);
	// Stored only: evaluation does not depend on it.
	virtual void set_ease_sample_count(int count);

	// interpolate(t), passed through the transform function when one is set.
	virtual Vector3 operator()(float t) const;
	// Null removes it.
	virtual void set_xform_func(CurveXformFunc func);

	bool get_arc_parametrization() const { return arc_parametrization; }
	Curve *get_ease_curve() const { return ease_curve; }
	int get_ease_sample_count() const { return ease_sample_count; }
	CurveXformFunc get_xform_func() const { return xform_func; }

	// Builds the arc-length table now and turns arc-length parametrisation
	// on. A curve with too few points gets an empty table.
	void sample_arc_lengths();
	// The parameter at which the normalised arc length s is reached (s in
	// [0, 1]); s itself when the curve has too few points to measure.
	float parametrize(float s) const;
	// t shaped by the ease curve, clamped to [0, 1]; t when there is none.
	float ease(float t) const;

protected:
	std::vector<Vector3> control_points;

	// The parameter a subclass evaluates its segments at: t clamped to
	// [0, 1], then re-mapped when arc-length parametrisation is on.
	float map_parameter(float t) const;
	// Splits a parameter in [0, 1] into a segment index in [0, segments) and
	// the fraction within it; t = 1 is the end of the last segment.
	static void find_segment(float t, int segments, int *seg, float *frac);

private:
	// Normalised arc-length table: x = parameter, y = length from the start
	// divided by the whole length. Empty while missing.
	mutable std::vector<Vector2> samples;
	// Set while the table is being sampled, so that the subclasses evaluate
	// raw parameters.
	mutable bool sampling;

	bool arc_parametrization;
	Curve *ease_curve;
	int ease_sample_count;
	CurveXformFunc xform_func;

	void build_arc_table() const;
};

// Straight lines between consecutive points; needs 2 points.
class PolyLine : public Curve {
public:
	Vector3 interpolate(float t) const override;
	int get_segment_count() const override;  // n - 1
};

// Independent cubic Bezier segments of four points each (points 4k to
// 4k + 3); trailing points that do not fill a segment are ignored. Needs 4
// points.
class BezierSpline : public Curve {
public:
	Vector3 interpolate(float t) const override;
	int get_segment_count() const override;  // n / 4

	// A copy of point i; (0, 0, 0) for an index outside the points. It hides
	// the base class's pointer form on purpose: patch code reads copies.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif
	Vector3 get_control_point(int index) const;
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
	// One third of the derivative of the segment at t (after arc-length and
	// ease mapping); (0, 0, 0) without a segment.
	Vector3 get_tangent(float t) const;
};

// Catmull-Rom spline through every point, the end points duplicated so that
// it starts at the first point and ends at the last; needs 2 points.
class CatmullRomSpline : public Curve {
public:
	Vector3 interpolate(float t) const override;
	int get_segment_count() const override;  // n - 1
};

// Uniform cubic B-spline over consecutive groups of four points; it does not
// pass through the points. Needs 4 points.
class BSpline : public Curve {
public:
	Vector3 interpolate(float t) const override;
	int get_segment_count() const override;  // n - 3
};

#endif  // GFX_CURVES_H_
