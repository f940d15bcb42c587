// Curve strokes on a real context, seen through a target camera: where the
// stroke lands on screen, what a partial draw covers, how the texture runs,
// and the render state a draw leaves behind.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "gfx/curves.h"
#include "gl_scratch.h"
#include "math/vmath.h"
#include "quelmar/camera.h"
#include "quelmar/draw.h"
#include "quelmar/rend_curve.h"
#include "quelmar/render_state.h"
#include "quelmar/texture.h"

namespace {

const int win = 128;

struct Rgb {
	int r, g, b;
};

// A horizontal polyline from (-3, 0, 0) through the origin to (3, 0, 0),
// seen by a camera 10 units in front of it: on screen it runs along the
// middle row from about column 22 to column 106.
class RendCurveTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() { ASSERT_TRUE(open_gl_scratch(win, win)); }
	static void TearDownTestSuite() { close_gl_scratch(); }

	void SetUp() override
	{
		line.add_control_point(Vector3(-3, 0, 0));
		line.add_control_point(Vector3(0, 0, 0));
		line.add_control_point(Vector3(3, 0, 0));
		rc.set_curve(&line);
		rc.set_width(0.2f);

		cam.set_aspect(1.0f);
		cam.activate(0);
		clear(Color(0, 0, 0, 1));
		clear_zbuffer(1.0f);
	}

	// Pixels of the window, bottom row first.
	void grab()
	{
		pixels.resize(win * win * 4);
		glReadPixels(0, 0, win, win, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
	}
	Rgb at(int x, int y) const
	{
		const unsigned char *p = &pixels[(y * win + x) * 4];
		return Rgb{p[0], p[1], p[2]};
	}
	// Counts the pixels of row y, columns x0 to x1, that pass pred.
	template <class Pred>
	int count_row(int y, int x0, int x1, Pred pred) const
	{
		int n = 0;
		for(int x = x0; x <= x1; x++) {
			if(pred(at(x, y))) n++;
		}
		return n;
	}
	// Whether any pixel of the window outside rows y0 to y1 is lit.
	bool lit_outside_rows(int y0, int y1) const
	{
		for(int y = 0; y < win; y++) {
			if(y >= y0 && y <= y1) continue;
			for(int x = 0; x < win; x++) {
				Rgb c = at(x, y);
				if(c.r + c.g + c.b > 30) return true;
			}
		}
		return false;
	}

	PolyLine line;
	RendCurve rc;
	TargetCamera cam{Vector3(0, 0, -10), Vector3(0, 0, 0)};
	std::vector<unsigned char> pixels;
};

bool is_white(const Rgb &c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool is_red(const Rgb &c) { return c.r > 200 && c.g < 60 && c.b < 60; }
bool is_green(const Rgb &c) { return c.g > 200 && c.r < 60 && c.b < 60; }
bool is_black(const Rgb &c) { return c.r < 30 && c.g < 30 && c.b < 30; }

TEST_F(RendCurveTest, WholeCurveIsAWhiteStrokeAlongItsProjection)
{
	ASSERT_TRUE(rc.render(0));
	grab();
	const int mid = win / 2;
	EXPECT_EQ(count_row(mid, 26, 102, is_white), 102 - 26 + 1);
	EXPECT_EQ(count_row(mid, 0, 16, is_black), 17);      // beyond the ends
	EXPECT_EQ(count_row(mid, 112, win - 1, is_black), win - 112);
	EXPECT_FALSE(lit_outside_rows(mid - 5, mid + 5));    // a thin strip only
}

TEST_F(RendCurveTest, SegmentDrawsOnlyItsRangeInTheMaterialColour)
{
	rc.get_material_ptr()->diffuse_color = Color(1, 0, 0, 1);
	ASSERT_TRUE(rc.render_segm(0.0f, 0.5f, 0));
	grab();
	const int mid = win / 2;
	EXPECT_EQ(count_row(mid, 26, 60, is_red), 60 - 26 + 1);  // first half
	EXPECT_EQ(count_row(mid, 68, win - 1, is_black), win - 68);  // second half
	EXPECT_FALSE(lit_outside_rows(mid - 5, mid + 5));
}

TEST_F(RendCurveTest, MovingTheNodeMovesTheStroke)
{
	rc.set_position(Vector3(0, 2, 0), LOCAL_PRS_TIME);
	ASSERT_TRUE(rc.render(0));
	grab();
	// Two units up at a distance of 10 is about 28 rows up.
	const int mid = win / 2, moved = mid + 28;
	EXPECT_EQ(count_row(mid, 26, 102, is_black), 102 - 26 + 1);
	EXPECT_GT(count_row(moved, 26, 102, is_white), 70);
	EXPECT_FALSE(lit_outside_rows(moved - 6, moved + 6));
}

// A texture red on the left half and green on the right: a partial draw
// stretches it once over the drawn range, a whole draw repeats it on every
// line segment.
TEST_F(RendCurveTest, TextureRunsOnceAlongASegmentAndRepeatsPerLine)
{
	Buffer<unsigned int> img;
	img.width = 16;
	img.height = 1;
	img.data = new unsigned int[16];
	for(int i = 0; i < 16; i++) img.data[i] = i < 8 ? 0xffff0000 : 0xff00ff00;
	Texture tex(16, 1, TEX_DIM_2D);
	tex.set_pixel_data(img);
	rc.get_material_ptr()->set_texture(&tex, TEXSLOT_BASE);

	const int mid = win / 2;
	ASSERT_TRUE(rc.render_segm(0.0f, 1.0f, 0));
	grab();
	EXPECT_EQ(count_row(mid, 26, 58, is_red), 58 - 26 + 1);
	EXPECT_EQ(count_row(mid, 70, 102, is_green), 102 - 70 + 1);

	clear(Color(0, 0, 0, 1));
	ASSERT_TRUE(rc.render(0));
	grab();
	// Ten line segments of about 8 columns, each half red and half green.
	for(int x0 : {22, 64}) {
		EXPECT_GT(count_row(mid, x0, x0 + 40, is_red), 8) << x0;
		EXPECT_GT(count_row(mid, x0, x0 + 40, is_green), 8) << x0;
	}
}

Vector3 raised(const Vector3 &p)
{
	return Vector3(p.x, p.y + 2.0f, p.z);
}

// A stroke keeps the curve's points between draws of the same range; each
// redraw must still show the curve as it is now.
TEST_F(RendCurveTest, RedrawOfTheSameRangeFollowsTheCurve)
{
	const int mid = win / 2, up = mid + 28;  // two units up
	auto redraw = [&]() {
		clear(Color(0, 0, 0, 1));
		ASSERT_TRUE(rc.render_segm(0.0f, 1.0f, 0));
		grab();
	};
	redraw();
	EXPECT_EQ(count_row(mid, 26, 102, is_white), 102 - 26 + 1);

	// A point moved through its pointer lifts the right half.
	*line.get_control_point(2) = Vector3(3, 2, 0);
	redraw();
	EXPECT_EQ(count_row(mid, 96, 102, is_black), 7);
	EXPECT_EQ(count_row(mid, 26, 60, is_white), 60 - 26 + 1);

	// Removed and added again, it lies flat once more.
	line.remove_control_point(2);
	line.add_control_point(Vector3(3, 0, 0));
	redraw();
	EXPECT_EQ(count_row(mid, 26, 102, is_white), 102 - 26 + 1);

	// A transform function applies on every draw.
	line.set_xform_func(raised);
	redraw();
	EXPECT_EQ(count_row(mid, 26, 102, is_black), 102 - 26 + 1);
	EXPECT_GT(count_row(up, 26, 102, is_white), 70);
	line.set_xform_func(0);

	// Another curve set in its place, over the same range.
	PolyLine diagonal;
	diagonal.add_control_point(Vector3(-3, -2, 0));
	diagonal.add_control_point(Vector3(3, 2, 0));
	rc.set_curve(&diagonal);
	redraw();
	EXPECT_EQ(count_row(mid, 26, 50, is_black), 50 - 26 + 1);
	EXPECT_TRUE(is_white(at(mid, mid)));
}

// A segment's stroke may merge lines where the curve runs straight, but
// never across a bend: a zigzag keeps its corners and stays off the
// straight way between them.
TEST_F(RendCurveTest, SegmentKeepsTheBendsOfItsCurve)
{
	PolyLine zigzag;
	for(const Vector3 &p : {Vector3(-3, -1, 0), Vector3(-1, 1, 0), Vector3(1, -1, 0), Vector3(3, 1, 0)}) {
		zigzag.add_control_point(p);
	}
	rc.set_curve(&zigzag);
	ASSERT_TRUE(rc.render_segm(0.0f, 1.0f, 0));
	grab();
	// About 14 pixels a unit round the middle of the window.
	auto lit = [&](float x, float y) { return is_white(at(64 + (int)(14 * x), 64 + (int)(14 * y))); };
	struct Point {
		float x, y;
	};
	const Point on_curve[] = {{-1, 1}, {1, -1}, {-2, 0}, {0, 0}, {2, 0}, {-2.5f, -0.5f}};
	const Point off_curve[] = {{0, 1}, {0, -1}, {-2, 1}, {2, -1}};
	for(const Point &p : on_curve) EXPECT_TRUE(lit(p.x, p.y)) << p.x << ", " << p.y;
	for(const Point &p : off_curve) EXPECT_FALSE(lit(p.x, p.y)) << p.x << ", " << p.y;
}

// A ripple 0.11 units long, shorter than the steps of 0.15 that a stroke
// of detail 20 takes along the fixture's line, rising and falling a unit.
const float ripple_period = 0.11f;
Vector3 rippled(const Vector3 &p)
{
	return Vector3(p.x, p.y + sinf(p.x * two_pi / ripple_period), p.z);
}

// A stroke whose transform ripples faster than its steps sweeps the band
// between the ripple's crests and troughs. Sampled only at the steps, the
// ripple was drawn wherever they landed on it: edges notched by tips that
// fell short of the crests. Sampled at the spacing the caller gives, both
// edges run straight along the crests and troughs.
TEST_F(RendCurveTest, ARippleFinerThanTheStepsSweepsABandWithStraightEdges)
{
	line.set_xform_func(rippled);
	rc.set_detail(20);
	rc.set_xform_spacing(ripple_period / 16.0f);
	ASSERT_TRUE(rc.render_segm(0.0f, 1.0f, 0));
	line.set_xform_func(0);
	grab();

	// The lit rows of each column over the middle of the line (x from
	// about -2.4 to 2.4), bottom row first: one unit is about 14 rows.
	auto lit = [](const Rgb &c) { return c.r + c.g + c.b > 30; };
	std::vector<int> bottom, top;
	for(int x = 30; x <= 98; x++) {
		int lo = -1, hi = -1;
		for(int y = 0; y < win; y++) {
			if(!lit(at(x, y))) continue;
			if(lo < 0) lo = y;
			hi = y;
		}
		ASSERT_GE(lo, 0) << "column " << x << " is dark";
		bottom.push_back(lo);
		top.push_back(hi);
	}
	auto median = [](std::vector<int> v) {
		std::sort(v.begin(), v.end());
		return v[v.size() / 2];
	};
	int bottom_row = median(bottom), top_row = median(top);
	EXPECT_NEAR(top_row - bottom_row, 2 * 14, 5);  // crest to trough, two units
	int notched = 0;
	for(size_t i = 0; i < top.size(); i++) {
		if(abs(top[i] - top_row) > 1 || abs(bottom[i] - bottom_row) > 1) notched++;
	}
	EXPECT_EQ(notched, 0) << "of " << top.size() << " columns";
	// Filled between the edges: the middle row is lit all along.
	EXPECT_EQ(count_row(win / 2, 30, 98, lit), 98 - 30 + 1);
}

// Records every parameter the stroke evaluates it at.
class RecordingLine : public PolyLine {
public:
	mutable std::vector<float> params;
	Vector3 interpolate(float t) const override
	{
		params.push_back(t);
		return PolyLine::interpolate(t);
	}
};

// Three points and detail 5 make ten lines; every point is evaluated once.
TEST_F(RendCurveTest, LinesEndAtEvenParameterSteps)
{
	RecordingLine rec;
	for(const Vector3 &p : line.get_control_points()) rec.add_control_point(p);
	rc.set_curve(&rec);

	ASSERT_TRUE(rc.render(0));
	ASSERT_EQ(rec.params.size(), 11u);
	for(int i = 0; i <= 10; i++) EXPECT_NEAR(rec.params[i], i * 0.1f, 1e-6) << i;

	rec.params.clear();
	ASSERT_TRUE(rc.render_segm(0.0f, 0.5f, 0));
	ASSERT_EQ(rec.params.size(), 11u);
	for(int i = 0; i <= 10; i++) EXPECT_NEAR(rec.params[i], i * 0.05f, 1e-6) << i;
}

TEST_F(RendCurveTest, NoCurveTouchesNoState)
{
	RendCurve empty;
	glEnable(GL_BLEND);
	glDepthMask(GL_FALSE);
	set_matrix(XFORM_WORLD, Matrix4x4());
	Matrix4x4 moved;
	moved.set_translation(Vector3(5, 0, 0));
	empty.set_position(Vector3(5, 0, 0), LOCAL_PRS_TIME);

	EXPECT_FALSE(empty.render(0));
	EXPECT_FALSE(empty.render_segm(0, 1, 0));
	GLboolean zmask;
	glGetBooleanv(GL_DEPTH_WRITEMASK, &zmask);
	EXPECT_TRUE(glIsEnabled(GL_BLEND));
	EXPECT_FALSE(zmask);
	EXPECT_EQ(get_matrix(XFORM_WORLD), Matrix4x4());

	glDisable(GL_BLEND);
	glDepthMask(GL_TRUE);
}

// Even a curve too short to draw anything sets and then resets the stroke
// state: blending off, depth writes on, texturing off on unit 0.
TEST_F(RendCurveTest, StateIsResetAfterADrawEvenWhenNothingIsDrawn)
{
	PolyLine two;
	two.add_control_point(Vector3(-3, 0, 0));
	two.add_control_point(Vector3(3, 0, 0));
	rc.set_curve(&two);
	rc.set_detail(1);  // one segment, one line: too few to draw

	glEnable(GL_BLEND);
	glDepthMask(GL_FALSE);
	glEnable(GL_TEXTURE_2D);
	ASSERT_TRUE(rc.render(0));
	grab();
	EXPECT_FALSE(lit_outside_rows(win, win));  // nothing anywhere

	GLboolean zmask;
	glGetBooleanv(GL_DEPTH_WRITEMASK, &zmask);
	EXPECT_FALSE(glIsEnabled(GL_BLEND));
	EXPECT_TRUE(zmask);
	EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
	EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

	// With detail 2 the same curve draws.
	rc.set_detail(2);
	ASSERT_TRUE(rc.render(0));
	grab();
	EXPECT_GT(count_row(win / 2, 26, 102, is_white), 70);
}

}  // namespace
