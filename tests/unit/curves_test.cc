/*
 * Tests for the curve classes: polylines, Bezier, Catmull-Rom and B-splines, evaluated through
 * operator() over a parameter in 0..1 and clamped outside it. Besides plain interpolation they
 * cover the minimum point counts, segment counts and control point access. They also cover the
 * optional arc-length reparametrisation, whose length table must follow point changes, survive
 * zero-length stretches and feed the ease curve. A point transform set with set_xform_func is
 * applied by operator() after parametrisation, while interpolate returns the raw point.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <memory>

#include "gfx/curves.h"

namespace {

::testing::AssertionResult vec_near(const Vector3 &a, const Vector3 &b, float tol = 1e-4f)
{
	if(fabsf(a.x - b.x) <= tol && fabsf(a.y - b.y) <= tol && fabsf(a.z - b.z) <= tol) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << a << " is not " << b;
}

template <class C>
std::unique_ptr<Curve> make_curve(std::initializer_list<Vector3> points)
{
	// Returns the curve through the base type, so the tests use only the Curve interface.
	std::unique_ptr<Curve> c(new C);
	for(const Vector3 &p : points) {
		c->add_control_point(p);
	}
	return c;
}

const Vector3 zero(0, 0, 0);

TEST(Curve, PolyLineInterpolatesAndClamps)
{
	auto line = make_curve<PolyLine>({Vector3(0, 0, 0), Vector3(10, 0, 0)});
	struct { float t; float x; } cases[] = {
		{0.5f, 5}, {1, 10}, {7, 10}, {-3, 0}, {0, 0}, {NAN, 0}
	};
	for(auto &c : cases) {
		EXPECT_TRUE(vec_near((*line)(c.t), Vector3(c.x, 0, 0))) << "t = " << c.t;
	}

	// Points are shared between segments: t = 0.5 of three points is the
	// middle one.
	auto bent = make_curve<PolyLine>({Vector3(0, 0, 0), Vector3(1, 2, 0), Vector3(4, 2, 0)});
	EXPECT_TRUE(vec_near((*bent)(0.5f), Vector3(1, 2, 0)));
	// 0.75 is half way along the second segment: (1, 2) to (4, 2) gives x = 2.5.
	EXPECT_TRUE(vec_near((*bent)(0.75f), Vector3(2.5f, 2, 0)));
}

TEST(Curve, TooFewPointsGiveOrigin)
{
	struct Case {
		const char *kind;
		std::unique_ptr<Curve> curve;
		int minimum;
	};
	Case cases[] = {
		{"polyline", std::unique_ptr<Curve>(new PolyLine), 2},
		{"bezier", std::unique_ptr<Curve>(new BezierSpline), 4},
		{"catmullrom", std::unique_ptr<Curve>(new CatmullRomSpline), 2},
		{"bspline", std::unique_ptr<Curve>(new BSpline), 4},
	};
	for(Case &c : cases) {
		// Adds one point fewer than the type needs, so every t must give the origin.
		for(int i = 0; i < c.minimum - 1; i++) {
			c.curve->add_control_point(Vector3(i + 1.0f, 2, 3));
		}
		for(float t : {0.0f, 0.5f, 1.0f}) {
			EXPECT_EQ((*c.curve)(t), zero) << c.kind << " at " << t;
		}
		// Measuring an unmeasurable curve leaves the parameter alone.
		c.curve->set_arc_parametrization(true);
		EXPECT_EQ((*c.curve)(0.5f), zero) << c.kind;
		// With too few points parametrize returns its input unchanged, here 0.3.
		EXPECT_FLOAT_EQ(c.curve->parametrize(0.3f), 0.3f) << c.kind;
		EXPECT_GE(c.curve->get_segment_count(), 0) << c.kind;

		c.curve->add_control_point(Vector3(9, 9, 9));
		// One more point reaches the minimum, and the end of the curve moves off the origin.
		EXPECT_NE((*c.curve)(1.0f), zero) << c.kind << " with enough points";
	}
}

TEST(Curve, SegmentCounts)
{
	auto count = [](Curve *c, int n) {
		for(int i = 0; i < n; i++) c->add_control_point(Vector3((float)i, 0, 0));
		int segs = c->get_segment_count();
		delete c;
		return segs;
	};
	// PolyLine and Catmull-Rom have one segment per gap between points (5 points, 4 segments), the
	// B-spline n - 3 (5 points, 2 segments), and the Bezier spline one per four points, so 7
	// points make 1 segment and 8 make 2.
	EXPECT_EQ(count(new PolyLine, 5), 4);
	EXPECT_EQ(count(new BezierSpline, 7), 1);
	EXPECT_EQ(count(new BezierSpline, 8), 2);
	EXPECT_EQ(count(new CatmullRomSpline, 5), 4);
	EXPECT_EQ(count(new BSpline, 5), 2);
}

TEST(Curve, CatmullRomPassesThroughItsPoints)
{
	auto two = make_curve<CatmullRomSpline>({Vector3(0, 0, 0), Vector3(4, 2, -2)});
	// With two points the spline is the straight line, so its middle is the midpoint.
	EXPECT_TRUE(vec_near((*two)(0.5f), Vector3(2, 1, -1)));

	Vector3 p[] = {Vector3(0, 0, 0), Vector3(1, 3, 0), Vector3(4, 1, 2), Vector3(5, 5, 5)};
	auto four = make_curve<CatmullRomSpline>({p[0], p[1], p[2], p[3]});
	for(int i = 0; i < 4; i++) {
		// Four points give three segments, and the curve hits point i at t = i / 3.
		EXPECT_TRUE(vec_near((*four)(i / 3.0f), p[i])) << "point " << i;
	}
}

TEST(Curve, BSplineEnds)
{
	Vector3 p[] = {Vector3(0, 0, 0), Vector3(6, 0, 0), Vector3(6, 6, 0), Vector3(0, 6, 6)};
	auto bs = make_curve<BSpline>({p[0], p[1], p[2], p[3]});
	// The ends are the uniform cubic B-spline weights 1, 4, 1 over 6, applied to the first and
	// last three points; t outside 0..1 clamps to them.
	EXPECT_TRUE(vec_near((*bs)(0), (p[0] + p[1] * 4 + p[2]) / 6));
	EXPECT_TRUE(vec_near((*bs)(1), (p[1] + p[2] * 4 + p[3]) / 6));
	EXPECT_TRUE(vec_near((*bs)(2), (*bs)(1)));
	EXPECT_TRUE(vec_near((*bs)(-1), (*bs)(0)));
}

TEST(Curve, BezierUsesWholeSegmentsOnly)
{
	Vector3 p[] = {Vector3(0, 0, 0), Vector3(0, 8, 0), Vector3(8, 8, 0), Vector3(8, 0, 8),
		Vector3(100, 100, 100), Vector3(200, 0, 0), Vector3(300, 0, 0)};
	std::unique_ptr<BezierSpline> bez(new BezierSpline);
	for(const Vector3 &v : p) bez->add_control_point(v);

	EXPECT_EQ(bez->get_segment_count(), 1);
	// Only points 0..3 form the one segment; at 0.5 the cubic weights are 1, 3, 3, 1 over 8.
	EXPECT_TRUE(vec_near((*bez)(0.5f), (p[0] + p[1] * 3 + p[2] * 3 + p[3]) / 8));
	EXPECT_TRUE(vec_near((*bez)(1), p[3]));
	// Parameters past 1 stay at p[3], so points 4 to 6 are never reached.
	EXPECT_TRUE(vec_near((*bez)(5), p[3]));
	// Before the start the spline stays at its first point rather than
	// wrapping into the segment or reading before the points.
	EXPECT_TRUE(vec_near((*bez)(-0.1f), p[0]));
	EXPECT_TRUE(vec_near((*bez)(-7), p[0]));

	// BezierSpline's own accessor returns a vector, zero outside 0..count - 1, unlike the clamping
	// pointer accessor of the base class tested below.
	EXPECT_EQ(bez->get_control_point(4), p[4]);
	EXPECT_EQ(bez->get_control_point(7), zero);
	EXPECT_EQ(bez->get_control_point(-1), zero);
}

TEST(Curve, BezierTangent)
{
	std::unique_ptr<BezierSpline> bez(new BezierSpline);
	// Without points the tangent is the zero vector.
	EXPECT_EQ(bez->get_tangent(0.5f), zero);
	for(int i = 0; i < 4; i++) bez->add_control_point(Vector3((float)i, 0, 0));
	for(float t : {-1.0f, 0.0f, 0.3f, 1.0f, 2.0f}) {
		// The four evenly spaced points make the derivative constant along x, and the expected (1,
		// 0, 0) holds at every t, clamped ones included.
		EXPECT_TRUE(vec_near(bez->get_tangent(t), Vector3(1, 0, 0))) << "t = " << t;
	}
}

TEST(Curve, ControlPointAccess)
{
	auto c = make_curve<PolyLine>({});
	// An empty curve has no point to return, so the accessor gives null.
	EXPECT_EQ(c->get_control_point(0), nullptr);
	c->add_control_point(Vector3(1, 0, 0));
	c->add_control_point(Vector3(2, 0, 0));
	c->add_control_point(Vector3(3, 0, 0));
	// Indices are clamped: -5 reads the first point and 99 the last.
	EXPECT_EQ(c->get_control_point(-5)->x, 1);
	EXPECT_EQ(c->get_control_point(99)->x, 3);

	c->remove_control_point(3);
	// Removal indices outside 0..2 are ignored.
	c->remove_control_point(-1);
	EXPECT_EQ(c->get_point_count(), 3);
	c->remove_control_point(1);
	ASSERT_EQ(c->get_point_count(), 2);
	// Removing index 1 shifts the last point down to index 1.
	EXPECT_EQ(c->get_control_point(1)->x, 3);
}

TEST(Curve, ArcLengthParametrisation)
{
	auto c = make_curve<PolyLine>({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(10, 0, 0)});
	// Without arc length, t = 0.5 is the shared middle point, only 1 unit along the 10-unit line.
	EXPECT_TRUE(vec_near((*c)(0.5f), Vector3(1, 0, 0)));
	c->set_arc_parametrization(true);
	// Arc length moves it to 5 units, within the table's resolution.
	EXPECT_TRUE(vec_near((*c)(0.5f), Vector3(5, 0, 0), 0.02f));
	EXPECT_FLOAT_EQ(c->parametrize(0), 0);
	EXPECT_FLOAT_EQ(c->parametrize(1), 1);
	// parametrize clamps its input to 0..1.
	EXPECT_FLOAT_EQ(c->parametrize(1.5f), 1);

	// Slow then fast, and fast then slow: equal steps of t cover equal
	// lengths along the whole curve (within the table's resolution at the
	// corner), and the motion never jumps or runs backwards.
	auto fast_end = make_curve<PolyLine>({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(10, 0, 0)});
	auto slow_end = make_curve<PolyLine>({Vector3(0, 0, 0), Vector3(9, 0, 0), Vector3(10, 0, 0)});
	for(Curve *curve : {fast_end.get(), slow_end.get()}) {
		curve->set_arc_parametrization(true);
		float prev = 0;
		for(int i = 0; i <= 400; i++) {
			float t = i / 400.0f;
			float x = (*curve)(t).x;
			// The ideal step is 10 / 400 = 0.025; the checks allow 0.1 off the line and at most
			// 0.1 per step.
			EXPECT_NEAR(x, 10 * t, 0.1f) << "t = " << t;
			EXPECT_GE(x, prev) << "t = " << t;
			EXPECT_LE(x - prev, 0.1f) << "t = " << t;
			prev = x;
		}
	}
}

TEST(Curve, ArcLengthTableFollowsThePoints)
{
	auto c = make_curve<PolyLine>({Vector3(0, 0, 0), Vector3(10, 0, 0)});
	c->set_arc_parametrization(true);
	EXPECT_TRUE(vec_near((*c)(0.5f), Vector3(5, 0, 0)));

	// Now 40 long: half way is 10 up the second segment. A stale table would
	// give the raw parameter's point, (10, 0, 0).
	c->add_control_point(Vector3(10, 30, 0));
	EXPECT_TRUE(vec_near((*c)(0.5f), Vector3(10, 10, 0), 0.1f));

	c->remove_control_point(0);
	// After removing the origin the curve runs from (10, 0, 0) to (10, 30, 0), 30 long, so the
	// middle is y = 15.
	EXPECT_TRUE(vec_near((*c)(0.5f), Vector3(10, 15, 0), 0.1f));
}

TEST(Curve, ArcLengthOfAPointCurveStaysFinite)
{
	auto c = make_curve<CatmullRomSpline>({Vector3(2, 3, 4), Vector3(2, 3, 4), Vector3(2, 3, 4)});
	c->set_arc_parametrization(true);
	for(float t : {0.0f, 0.4f, 1.0f}) {
		// All points coincide, so the total length is 0; the result must still be that point.
		EXPECT_TRUE(vec_near((*c)(t), Vector3(2, 3, 4))) << "t = " << t;
	}

	// A stationary stretch in the middle of a curve.
	auto d = make_curve<PolyLine>({Vector3(0, 0, 0), Vector3(5, 0, 0), Vector3(5, 0, 0),
		Vector3(10, 0, 0)});
	d->set_arc_parametrization(true);
	for(int i = 0; i <= 20; i++) {
		float t = i / 20.0f;
		// The repeated point adds a zero-length segment, and t still maps evenly along the 10
		// units.
		EXPECT_NEAR((*d)(t).x, 10 * t, 0.05f) << "t = " << t;
	}
}

TEST(Curve, EaseShapesTheArcLengthParameter)
{
	auto c = make_curve<PolyLine>({Vector3(0, 0, 0), Vector3(10, 0, 0)});
	// y = t / 4 over the ease curve, and y above 1 to test the clamping.
	auto slow = make_curve<PolyLine>({Vector3(0, 0, 0), Vector3(1, 0.25f, 0)});
	auto steep = make_curve<PolyLine>({Vector3(0, 0, 0), Vector3(1, 4, 0)});

	c->set_ease_curve(slow.get());
	EXPECT_TRUE(vec_near((*c)(1), Vector3(10, 0, 0))) << "ease only works with arc length";

	c->set_arc_parametrization(true);
	// The ease curve maps the arc-length parameter: 1 becomes 1 / 4, giving x = 2.5, and 0.4
	// becomes 0.1, giving x = 1.
	EXPECT_TRUE(vec_near((*c)(1), Vector3(2.5f, 0, 0)));
	EXPECT_TRUE(vec_near((*c)(0.4f), Vector3(1, 0, 0)));

	c->set_ease_curve(steep.get());
	// y = 4t gives 2 at 0.5, clamped to 1, so the curve reaches its end.
	EXPECT_FLOAT_EQ(c->ease(0.5f), 1);
	EXPECT_TRUE(vec_near((*c)(0.5f), Vector3(10, 0, 0)));

	// A curve easing itself must not recurse.
	c->set_ease_curve(c.get());
	// The result (3, 0, 0) is the un-eased point, so easing by itself is skipped.
	EXPECT_TRUE(vec_near((*c)(0.3f), Vector3(3, 0, 0)));
}

Vector3 lift(const Vector3 &p)
{
	// Squares x, a transform that is not linear in x, so transformed and raw points are easy to
	// tell apart.
	return Vector3(p.x * p.x, p.y + 1, p.z);
}

TEST(Curve, TransformAppliesToOperatorOnly)
{
	auto c = make_curve<PolyLine>({Vector3(0, 0, 0), Vector3(4, 0, 0)});
	c->set_xform_func(lift);
	EXPECT_TRUE(vec_near((*c)(0.5f), Vector3(4, 1, 0)));
	// operator() turns (2, 0, 0) into (4, 1, 0), while interpolate returns the raw point.
	EXPECT_TRUE(vec_near(c->interpolate(0.5f), Vector3(2, 0, 0)));

	// The length table measures the untransformed curve: squaring x would
	// otherwise move the middle of the curve.
	c->set_arc_parametrization(true);
	EXPECT_TRUE(vec_near((*c)(0.5f), Vector3(4, 1, 0)));

	c->set_xform_func(nullptr);
	// Clearing the transform gives the raw point again, with arc length still on.
	EXPECT_TRUE(vec_near((*c)(0.5f), Vector3(2, 0, 0)));
}

}  // namespace
