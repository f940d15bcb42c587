// The time-driven motion of the intro, tunnel, design-curve and cylinder
// parts, checked without rendering: the lit window of the logo and its
// wave, the tunnel's depths around the end of the stream, the strands'
// growth, fade and layout, and the cylinder's rise and twist.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <vector>

#include "p_cyl.h"
#include "p_dcurve.h"
#include "p_intro.h"
#include "p_tunnel.h"

namespace {

// ---- intro ----

TEST(IntroTime, WindowRunsAlongTheCurveEvery1800ms)
{
	struct Case {
		unsigned long msec;
		float start, end;
	} cases[] = {
		{0, 0.0f, 0.2f},
		{900, 0.5f, 0.7f},
		{1439, 1439.0f / 1800.0f, 0.999f},  // the first clamped end
		{1440, 0.8f, 0.999f},
		{1799, 1799.0f / 1800.0f, 0.999f},  // the window has shrunk into the end
		{1800, 0.0f, 0.2f},
		{1800 * 7 + 900, 0.5f, 0.7f},
	};
	for(const Case &c : cases) {
		StrokeWindow w = intro_stroke_window(c.msec);
		EXPECT_FLOAT_EQ(w.start, c.start) << c.msec << " ms";
		EXPECT_FLOAT_EQ(w.end, c.end) << c.msec << " ms";
	}
	// Just before the clamp the window is still a full fifth long.
	StrokeWindow w = intro_stroke_window(1438);
	EXPECT_FLOAT_EQ(w.end - w.start, 0.2f);
	EXPECT_LT(w.end, 0.999f);
}

TEST(IntroTime, WaveIsFullAtTheStartAndGoneAfterTenSeconds)
{
	// At t = 0 and x = 0: offset 10 · cos(0) = 10 and vertical scale
	// 3 · (0.5 sin 5 + 0.5) · (0.5 + 0.5 (0.5 sin 1 + 0.5)).
	const double k0 = 3.0 * (0.5 * sin(5.0) + 0.5) * 0.5 * (0.5 + 0.5 * sin(1.0) + 0.5);
	Vector3 p = intro_wave(Vector3(0, 2, 5), 0.0f);
	EXPECT_FLOAT_EQ(p.x, 0.0f);
	EXPECT_NEAR(p.y, 10.0 + k0 * 2.0, 1e-4);
	EXPECT_FLOAT_EQ(p.z, 5.0f);

	// Fully bent, the wave is an affine map of y with a scale of 0 to 3.
	for(float x : {-30.0f, -7.5f, 3.0f, 22.0f}) {
		float y0 = intro_wave(Vector3(x, 0, 0), 0.0f).y;
		float y1 = intro_wave(Vector3(x, 1, 0), 0.0f).y;
		float y3 = intro_wave(Vector3(x, 3, 0), 0.0f).y;
		EXPECT_GE(y1 - y0, 0.0f) << x;
		EXPECT_LE(y1 - y0, 3.0f) << x;
		EXPECT_NEAR(y3 - y0, 3.0f * (y1 - y0), 1e-4) << x;
	}

	// From ten seconds on every point is lifted by exactly one unit.
	for(float t : {10.0f, 12.5f, 300.0f}) {
		for(Vector3 q : {Vector3(-35, -3, 0), Vector3(0, 0, 0), Vector3(17.25f, 8, -2)}) {
			Vector3 r = intro_wave(q, t);
			EXPECT_FLOAT_EQ(r.x, q.x);
			EXPECT_FLOAT_EQ(r.y, q.y + 1.0f) << "t " << t << " x " << q.x;
			EXPECT_FLOAT_EQ(r.z, q.z);
		}
	}

	// Half way the wave is half faded: the scale lies between 0.5 and 2.
	float slope = intro_wave(Vector3(4, 1, 0), 5.0f).y - intro_wave(Vector3(4, 0, 0), 5.0f).y;
	EXPECT_GE(slope, 0.5f - 1e-5f);
	EXPECT_LE(slope, 2.0f + 1e-5f);
}

// ---- tunnel ----

TEST(TunnelTime, SquaresStreamBetween15And615BeforeTheEnd)
{
	ASSERT_FLOAT_EQ(tunnel_duration, 8.0f);
	for(float s : {0.0f, 0.05f, 0.149f, 1.234f, 5.0f, 7.99f}) {
		for(int i = 0; i < TUNNEL_SQUARES; i++) {
			float z = tunnel_depth(i, s);
			EXPECT_GE(z, 15.0f - 1e-3f) << "s " << s << " i " << i;
			EXPECT_LE(z, 615.0f) << "s " << s << " i " << i;
			if(i > 0) {
				EXPECT_NEAR(tunnel_depth(i - 1, s) - z, 15.0f, 1e-3f);
			}
		}
	}
	// 100 units per second towards the camera, the same picture every 0.15 s.
	EXPECT_NEAR(tunnel_depth(10, 2.02f) - tunnel_depth(10, 2.05f), 3.0f, 1e-2f);
	for(int i = 0; i < TUNNEL_SQUARES; i += 13) {
		EXPECT_NEAR(tunnel_depth(i, 3.01f), tunnel_depth(i, 3.16f), 1e-2f) << i;
	}
}

TEST(TunnelTime, StreamStopsAtTheEndAndThenPassesTheCamera)
{
	// At the end the squares stand at 600, 585, ... 15, continuing the
	// stream without a jump.
	for(int i = 0; i < TUNNEL_SQUARES; i++) {
		EXPECT_FLOAT_EQ(tunnel_depth(i, tunnel_duration), 600.0f - 15.0f * i);
		EXPECT_NEAR(tunnel_depth(i, tunnel_duration - 0.001f), tunnel_depth(i, tunnel_duration) + 0.1f, 1e-2f);
	}
	// No new squares after it: the farthest one just moves on.
	EXPECT_NEAR(tunnel_depth(0, 10.0f), 400.0f, 1e-3f);
	EXPECT_GT(tunnel_depth(0, 13.9f), 0.0f);
	for(float s : {14.0f, 20.0f}) {
		for(int i = 0; i < TUNNEL_SQUARES; i++) {
			EXPECT_LE(tunnel_depth(i, s), 0.0f) << "s " << s << " i " << i;
		}
	}
}

TEST(TunnelTime, PathBendsWithDepth)
{
	// At the camera the opening is straight ahead.
	Vector3 near = tunnel_square_pos(0.0f, 3.7f);
	EXPECT_FLOAT_EQ(near.x, 0.0f);
	EXPECT_FLOAT_EQ(near.y, 0.0f);

	// At the far end, at s = 0: 125 · (sin 1 + 0.6 cos 1, cos 1 + 0.6 sin 1).
	Vector3 far = tunnel_square_pos(600.0f, 0.0f);
	EXPECT_NEAR(far.x, 125.0 * (sin(1.0) + 0.6 * cos(1.0)), 1e-3);
	EXPECT_NEAR(far.y, 125.0 * (cos(1.0) + 0.6 * sin(1.0)), 1e-3);
	EXPECT_FLOAT_EQ(far.z, 600.0f);

	// The far end sways within the two circles, 50 to 200 from the axis.
	for(float s = 0.0f; s < 10.0f; s += 0.37f) {
		Vector3 p = tunnel_square_pos(600.0f, s);
		float d = sqrtf(p.x * p.x + p.y * p.y);
		EXPECT_GE(d, 50.0f - 1e-3f) << s;
		EXPECT_LE(d, 200.0f + 1e-3f) << s;
	}
}

TEST(TunnelSquare, ClearMiddleIsWhatNoFilteredReadReachesFromAShownTexel)
{
	// A 20 x 16 picture (half-size 10 x 8) with one shown texel at a time;
	// the share is how far out the middle adds nothing, a texel short of
	// the shown one (and a little more for rounding).
	const float slack = 1.0f / 64.0f;
	struct Case {
		int x, y;       // the shown texel; -1 for none
		float share;
	} cases[] = {
		{-1, -1, 1.0f},                          // nothing shown: all clear
		{10, 8, 0.0f},                           // the middle itself shows
		{0, 8, (9.5f - 1.0f - slack) / 10.0f},   // at the left edge, middle row
		{10, 15, (7.5f - 1.0f - slack) / 8.0f},  // at the bottom, middle column
		{0, 0, (9.5f - 1.0f - slack) / 10.0f},   // a corner: the farther axis
		{11, 9, (1.5f - 1.0f - slack) / 8.0f},   // near the middle: the nearer one
	};
	for(const Case &c : cases) {
		std::vector<unsigned int> pixels(20 * 16, 0x00ffffffu);  // white, see-through
		if(c.x >= 0) pixels[c.y * 20 + c.x] = 0x01000000u;  // black, barely shown
		EXPECT_NEAR(clear_middle_share(pixels.data(), 20, 16), c.share, 1e-5f)
				<< "shown texel " << c.x << ", " << c.y;
	}
	EXPECT_EQ(clear_middle_share(nullptr, 20, 16), 0.0f);
}

// ---- design curves ----

TEST(DCurveTime, StrandsGrowAndFade)
{
	struct Case {
		float t, fade, growth;
	} cases[] = {
		{0.0f, 0.0f, 0.0f},   // nothing visible at the start
		{1.0f, 0.5f, 0.2f},
		{2.0f, 1.0f, 0.4f},
		{5.0f, 1.0f, 1.0f},   // full length
		{8.0f, 1.0f, 1.0f},
		{9.0f, 0.5f, 1.0f},
		{10.0f, 0.0f, 1.0f},  // black from here on
		{25.0f, 0.0f, 1.0f},
	};
	for(const Case &c : cases) {
		EXPECT_FLOAT_EQ(dcurve_fade(c.t), c.fade) << c.t;
		EXPECT_FLOAT_EQ(dcurve_growth(c.t), c.growth) << c.t;
	}
}

TEST(DCurveTime, EveryFrameDrawsTheSameStrands)
{
	DCurveStrand a[2 * DCURVE_STRANDS], b[2 * DCURVE_STRANDS];
	dcurve_strands(a);
	srand(1234);
	for(int i = 0; i < 77; i++) rand();  // someone else using the generator in between
	dcurve_strands(b);

	int distinct = 0;
	for(int i = 0; i < 2 * DCURVE_STRANDS; i++) {
		EXPECT_EQ(a[i].offset, b[i].offset) << i;
		EXPECT_EQ(a[i].mult, b[i].mult) << i;
		EXPECT_GE(a[i].offset, 0.0f);
		EXPECT_LT(a[i].offset, 200.0f);
		EXPECT_GE(a[i].mult, -1.0f);
		EXPECT_LT(a[i].mult, 1.0f);
		if(i > 0 && a[i].offset != a[i - 1].offset) distinct++;
	}
	EXPECT_GT(distinct, 15);
}

TEST(DCurveTime, StrandIsTurnedThenScaledThenMoved)
{
	// t = 0: a quarter turn about z, scaling (4, sin(x / 10 + mult), 4),
	// then the group and strand offsets.
	DCurveStrand s0 = {100.0f, 0.5f};
	Vector3 p = dcurve_strand_xform(Vector3(10, 2, 1), 0.0f, -100.0f, s0);
	EXPECT_NEAR(p.x, -4.0f * 2.0f - 350.0f, 1e-3);
	EXPECT_NEAR(p.y, sin(1.5) * 10.0 + 50.0, 1e-3);
	EXPECT_NEAR(p.z, 4.0f, 1e-4);

	// t = 5: k = 5, the turn is π/2 - 0.1 and the strand has opened up by
	// k · t · mult.
	DCurveStrand s1 = {0.0f, 1.0f};
	double a = M_PI / 2.0 - 0.1;
	p = dcurve_strand_xform(Vector3(0, 10, 0), 5.0f, 250.0f, s1);
	EXPECT_NEAR(p.x, -10.0 * sin(a) * 5.0 * (1.0 + 5.0 / 15.0), 1e-3);
	EXPECT_NEAR(p.y, 10.0 * cos(a) * (sin(1.0) + 25.0) - 50.0, 1e-3);
	EXPECT_NEAR(p.z, 0.0f, 1e-4);
}

// ---- cylinder ----

TEST(CylTime, RisesOverThreeSecondsAndStays)
{
	EXPECT_FLOAT_EQ(cyl_height(0.0f), -60.0f);
	EXPECT_NEAR(cyl_height(1.5f), 85.0 * sin(M_PI / 4.0) - 60.0, 1e-4);
	EXPECT_NEAR(cyl_height(1.5f), 0.10f, 0.01f);
	EXPECT_FLOAT_EQ(cyl_height(3.0f), 25.0f);
	EXPECT_FLOAT_EQ(cyl_height(40.0f), 25.0f);
	EXPECT_LT(cyl_height(1.0f), cyl_height(2.0f));
}

TEST(CylTime, TwistStartsEvenAndFactorsStayInRange)
{
	// At the start the whole cylinder is turned by 1.6 radians.
	for(float y : {-32.5f, -10.0f, 0.0f, 32.5f}) {
		EXPECT_NEAR(cyl_warp(Vector3(10, y, 0), 0.0f).theta, 1.6f, 1e-5f) << y;
	}
	// Over the rest shape and a stretch of time: r in [0.3, 1.05], k in
	// [r, 2r].
	for(float s = 0.0f; s < 20.0f; s += 0.71f) {
		for(float y = -32.5f; y <= 32.5f; y += 6.5f) {
			for(float a = 0.0f; a < 6.28f; a += 0.4f) {
				Vector3 o(10.0f * cosf(a), y, 10.0f * sinf(a));
				CylWarp w = cyl_warp(o, s);
				ASSERT_GE(w.r, 0.3f - 1e-6f);
				ASSERT_LE(w.r, 1.05f + 1e-6f);
				ASSERT_GE(w.k, w.r - 1e-6f);
				ASSERT_LE(w.k, 2.0f * w.r + 1e-6f);
			}
		}
	}
}

TEST(CylTime, DeformTurnsAboutTheAxisAndScalesTheRadius)
{
	for(float s : {0.0f, 1.3f, 7.9f}) {
		Vector3 o(6.0f, 12.0f, 8.0f);
		CylWarp w = cyl_warp(o, s);
		Vector3 p = cyl_deform(o, s);
		EXPECT_FLOAT_EQ(p.y, o.y) << s;
		// A turn by theta about y, as the math library turns: x towards -z.
		double c = cos(w.theta), sn = sin(w.theta);
		EXPECT_NEAR(p.x, w.k * (o.x * c + o.z * sn), 1e-3) << s;
		EXPECT_NEAR(p.z, w.k * (-o.x * sn + o.z * c), 1e-3) << s;
	}
}

}  // namespace
