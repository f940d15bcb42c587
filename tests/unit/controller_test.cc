/*
 * Tests for motion controllers: the mapping of a clock time into a timeline range under each
 * timeline mode, and controllers that turn the mapped time into a vector by a sine or cosine wave,
 * a linear ramp or a curve sampled over a time range. Times go in as milliseconds while wave and
 * ramp parameters work per second, as the traced numbers below show. Each result is masked by the
 * controller's axis selection, which zeroes unselected components.
 */
#include <gtest/gtest.h>

#include <math.h>

#include "gfx/curves.h"
#include "quelmar/controller.h"

namespace {

::testing::AssertionResult vec_near(const Vector3 &a, const Vector3 &b, float tol = 1e-5f)
{
	// Compares component by component within the tolerance and streams both vectors into the
	// failure message.
	if(fabsf(a.x - b.x) <= tol && fabsf(a.y - b.y) <= tol && fabsf(a.z - b.z) <= tol) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << a << " is not " << b;
}

TEST(TimelineTime, Mappings)
{
	struct {
		unsigned long t, start, end;
		int mode;
		unsigned long expected;
	} cases[] = {
		{1250, 0, 1000, TIME_WRAP, 250},
		{1000, 0, 1000, TIME_WRAP, 0},
		{1250, 0, 1000, TIME_CLAMP, 1000},
		{1250, 0, 1000, TIME_PINGPONG, 750},
		{2250, 0, 1000, TIME_PINGPONG, 250},
		{250, 0, 1000, TIME_PINGPONG, 250},
		{1250, 0, 1000, TIME_FREE, 1250},
		{50, 100, 1000, TIME_CLAMP, 100},
		{500, 100, 1000, TIME_CLAMP, 500},
		{1500, 100, 0, TIME_WRAP, 1500},
		// The remainder is by end, not by the range length.
		{1250, 100, 1000, TIME_WRAP, 100 + 1150 % 1000},
		// Laps count t itself, not t - start.
		{700, 100, 600, TIME_PINGPONG, 600 - 700 % 500},
		{1200, 100, 600, TIME_PINGPONG, 100 + 1200 % 500},
		// An empty range has nowhere to bounce.
		{1234, 500, 500, TIME_PINGPONG, 500},
		// Unsigned 32-bit arithmetic: t before start wraps around.
		{50, 100, 1000, TIME_WRAP, 100 + (unsigned long)(uint32_t)(50u - 100u) % 1000},
		{777, 0, 1000, 9, 777},
		{777, 0, 1000, -1, 777},
	};
	// Trace of the wrap case with start 100: 1250 - 100 = 1150, 1150 % 1000 = 150, plus start
	// gives 250. The unknown modes 9 and -1 return t unchanged, as does an end of 0 under
	// TIME_WRAP.
	for(auto &c : cases) {
		EXPECT_EQ(get_timeline_time(c.t, c.start, c.end, (TimelineMode)c.mode), c.expected)
			<< "t " << c.t << " [" << c.start << ", " << c.end << "] mode " << c.mode;
	}
}

TEST(MotionController, Waves)
{
	MotionController sine(CTRL_SIN, TIME_FREE);
	sine.set_sin_func(2, 3, 0);
	sine.set_control_axis(CTRL_Y);
	// 1000 ms is 1 s, so the wave is 3 * sin(2 * 1), on Y only.
	EXPECT_TRUE(vec_near(sine(1000), Vector3(0, 3 * sinf(2), 0)));

	// Phase is in seconds, added before the frequency multiplies.
	MotionController cosine(CTRL_COS, TIME_FREE);
	cosine.set_sin_func(0.5f, 2, 1);
	// (3 s + 1 s phase) * 0.5 = 2 with amplitude 2, and the default axis selection covers all
	// three components.
	EXPECT_TRUE(vec_near(cosine(3000), Vector3(1, 1, 1) * (2 * cosf(2))));

	// Functions of time take over from the constants.
	cosine.set_sin_func([](float s) { return s; }, [](float s) { return s + 1; });
	cosine.set_control_axis(CTRL_X | CTRL_Z);
	// At 2 s the frequency function gives 2 and the amplitude function 3; the constant phase 1
	// still applies, so the argument is (2 + 1) * 2 = 6.
	EXPECT_TRUE(vec_near(cosine(2000), Vector3(3 * cosf(6), 0, 3 * cosf(6))));
	cosine.set_sin_func(nullptr, nullptr);
	// Null functions fall back to the constants 0.5 and 2 set earlier, and the X and Z selection
	// stays.
	EXPECT_TRUE(vec_near(cosine(3000), Vector3(2 * cosf(2), 0, 2 * cosf(2))));

	// The wave sees the mapped time.
	MotionController clamped(CTRL_SIN, TIME_CLAMP);
	clamped.set_sin_func(1, 1, 0);
	clamped.set_timing(0, 1000);
	// 5000 ms is clamped to 1000 ms before the wave sees it, giving sin(1).
	EXPECT_TRUE(vec_near(clamped(5000), Vector3(1, 1, 1) * sinf(1)));
}

TEST(MotionController, LinearRamp)
{
	MotionController lin(CTRL_LIN, TIME_FREE);
	EXPECT_TRUE(vec_near(lin(2000), Vector3(2, 2, 2))) << "default slope 1, origin 0";
	lin.set_origin(Vector3(1, 2, 3));
	lin.set_slope(1);
	// Origin plus slope times seconds: 0.5 s adds 0.5 to each component.
	EXPECT_TRUE(vec_near(lin(500), Vector3(1.5f, 2.5f, 3.5f)));
	lin.set_slope(Vector3(-2, 0, 4));
	lin.set_control_axis(CTRL_X | CTRL_Z);
	// X is 1 - 2 * 1 = -1 and Z is 3 + 4 * 1 = 7; Y is masked to 0 rather than kept at its origin
	// 2.
	EXPECT_TRUE(vec_near(lin(1000), Vector3(-1, 0, 7)));
	lin.set_origin(5);
	lin.set_control_axis(0);
	// An empty axis selection zeroes every component whatever the origin.
	EXPECT_TRUE(vec_near(lin(1000), Vector3(0, 0, 0)));
}

TEST(MotionController, CurveOverItsTimeRange)
{
	PolyLine line;
	line.add_control_point(Vector3(0, 0, 0));
	line.add_control_point(Vector3(10, 20, 30));

	MotionController ctrl(&line, 1000, 3000, TIME_CLAMP);
	struct { unsigned long t; float u; } cases[] = {
		{0, 0}, {1000, 0}, {1500, 0.25f}, {2000, 0.5f}, {3000, 1}, {90000, 1}
	};
	for(auto &c : cases) {
		// The curve parameter is (t - 1000) / 2000 clamped to 0..1; for example 1500 gives 0.25.
		EXPECT_TRUE(vec_near(ctrl(c.t), Vector3(10, 20, 30) * c.u)) << "t = " << c.t;
	}
	ctrl.set_control_axis(CTRL_Z);
	EXPECT_TRUE(vec_near(ctrl(2000), Vector3(0, 0, 15)));

	// The curve's own settings apply: here its point transform.
	line.set_xform_func([](const Vector3 &p) { return p * 2; });
	// Only Z is selected, so of the doubled point (10, 20, 30) only the 30 shows.
	EXPECT_TRUE(vec_near(ctrl(2000), Vector3(0, 0, 30)));
	line.set_xform_func(nullptr);

	// An empty time range stays at the start instead of dividing by zero.
	ctrl.set_timing(2000, 2000);
	ctrl.set_control_axis(CTRL_X | CTRL_Y | CTRL_Z);
	for(unsigned long t : {0ul, 2000ul, 5000ul}) {
		EXPECT_TRUE(vec_near(ctrl(t), Vector3(0, 0, 0))) << "t = " << t;
	}

	// A controller without a curve returns the zero vector until a curve is attached.
	MotionController none(nullptr, 0, 1000, TIME_CLAMP);
	EXPECT_EQ(none(500), Vector3(0, 0, 0));
	EXPECT_EQ(none.get_curve(), nullptr);
	none.set_curve(&line);
	// 500 ms within 0..1000 is parameter 0.5 of the line.
	EXPECT_TRUE(vec_near(none(500), Vector3(5, 10, 15)));
}

TEST(MotionController, UnknownClassIsZero)
{
	MotionController ctrl((ControllerClass)7, TIME_FREE);
	// An unrecognised controller class yields zero; switching to linear gives 1 s times the
	// default slope 1.
	EXPECT_EQ(ctrl(1000), Vector3(0, 0, 0));
	ctrl.set_controller_type(CTRL_LIN);
	EXPECT_EQ(ctrl(1000), Vector3(1, 1, 1));
}

}  // namespace
