// The picture on frames of every shape: a ball seen through a 4:3 lens
// keeps its proportions on 16:9, 16:10, 21:9 and 5:4 frames; the vertical
// view stays on wider frames and the horizontal one on narrower frames;
// cube-map faces stay square whatever the frame. Also the place of a
// picture made for 4:3 on frames of other shapes.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include <GL/gl.h>

#include "dsys/fx.h"
#include "gl_scratch.h"
#include "quelmar/camera.h"
#include "quelmar/draw.h"
#include "quelmar/frame_buffer.h"
#include "quelmar/gfx_context.h"
#include "quelmar/glext.h"
#include "quelmar/light.h"
#include "quelmar/primitives.h"
#include "quelmar/render_state.h"
#include "quelmar/scene.h"
#include "quelmar/texture.h"

namespace {

// The lit pixels' bounding box, in pixels.
struct Extent {
	int w, h;
};

Extent lit_extent(int win_w, int win_h)
{
	std::vector<unsigned char> px((size_t)win_w * win_h * 4);
	glFinish();
	glPixelStorei(GL_PACK_ALIGNMENT, 4);
	glReadPixels(0, 0, win_w, win_h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
	int x0 = win_w, x1 = -1, y0 = win_h, y1 = -1;
	for(int y = 0; y < win_h; y++) {
		for(int x = 0; x < win_w; x++) {
			const unsigned char *p = &px[((size_t)y * win_w + x) * 4];
			if(p[0] + p[1] + p[2] < 60) continue;
			x0 = std::min(x0, x);
			x1 = std::max(x1, x);
			y0 = std::min(y0, y);
			y1 = std::max(y1, y);
		}
	}
	return x1 < x0 ? Extent{0, 0} : Extent{x1 - x0 + 1, y1 - y0 + 1};
}

// A white ball of radius 10 at the origin, 100 units before a camera with
// the engine's default 4:3 lens, drawn on a new window of the given size.
Extent draw_ball(int win_w, int win_h)
{
	EXPECT_TRUE(open_gl_scratch(win_w, win_h));
	Extent e{0, 0};
	{
		Scene scene;
		scene.add_camera(new TargetCamera(Vector3(0, 0, -100), Vector3(0, 0, 0)));
		ObjSphere *ball = new ObjSphere(10.0f, 16);
		ball->get_material_ptr()->diffuse_color = Color(1, 1, 1, 1);
		ball->get_material_ptr()->emissive_color = Color(1, 1, 1, 1);
		scene.add_object(ball);
		scene.set_background(Color(0, 0, 0, 1));
		scene.render(0);
		e = lit_extent(win_w, win_h);
	}
	close_gl_scratch();
	return e;
}

TEST(FrameShape, ABallKeepsItsProportionsOnEveryFrame)
{
	const Extent at43 = draw_ball(320, 240);
	ASSERT_GT(at43.w, 20);
	const float shape43 = (float)at43.w / at43.h;
	const float height_share43 = at43.h / 240.0f;
	const float width_share43 = at43.w / 320.0f;

	const struct {
		int w, h;
	} frames[] = {{480, 270}, {480, 300}, {640, 270}, {320, 256}, {400, 300}};
	for(const auto &f : frames) {
		SCOPED_TRACE(testing::Message() << f.w << "x" << f.h);
		Extent e = draw_ball(f.w, f.h);
		ASSERT_GT(e.h, 0);
		// The same shape as on the 4:3 frame, to a pixel or two.
		EXPECT_NEAR((float)e.w / e.h, shape43, 0.04f);
		if(f.w * 3 >= f.h * 4) {
			// Wider: the vertical view is the 4:3 frame's.
			EXPECT_NEAR(e.h / (float)f.h, height_share43, 0.02f);
		} else {
			// Narrower: the horizontal view is.
			EXPECT_NEAR(e.w / (float)f.w, width_share43, 0.02f);
		}
	}
}

TEST(FrameShape, LensFitKeepsTheMiddleAndLeavesMatchingFramesAlone)
{
	Matrix4x4 lens = create_projection_matrix(quarter_pi, 1.33333f, 1.0f, 1000.0f);
	// Unknown frames and frames of the lens's own shape: the lens as it is.
	EXPECT_EQ(fit_projection_to_frame(lens, 1.33333f, 0.0f), lens);
	EXPECT_EQ(fit_projection_to_frame(lens, 1.33333f, 1024.0f / 768.0f), lens);

	Matrix4x4 wide = fit_projection_to_frame(lens, 1.33333f, 16.0f / 9.0f);
	EXPECT_FLOAT_EQ(wide[1][1], lens[1][1]);
	EXPECT_FLOAT_EQ(wide[0][0] * 16.0f / 9.0f, lens[0][0] * 1.33333f);
	Matrix4x4 tall = fit_projection_to_frame(lens, 1.33333f, 1.25f);
	EXPECT_FLOAT_EQ(tall[0][0], lens[0][0]);
	EXPECT_FLOAT_EQ(tall[1][1] / 1.25f, lens[1][1] / 1.33333f);

	// A camera that draws square faces keeps its lens on any frame.
	ASSERT_TRUE(open_gl_scratch(480, 270));
	TargetCamera cam(Vector3(0, 0, -10), Vector3(0, 0, 0));
	cam.set_aspect(1.0f);
	cam.set_fov(half_pi);
	cam.set_frame_fit(false);
	EXPECT_EQ(cam.get_projection_matrix(), create_projection_matrix(half_pi, 1.0f, 1.0f, 10000.0f));
	cam.set_frame_fit(true);
	EXPECT_NE(cam.get_projection_matrix(), create_projection_matrix(half_pi, 1.0f, 1.0f, 10000.0f));
	close_gl_scratch();
}

TEST(FrameShape, PicturesMadeFor43KeepTheirShape)
{
	ASSERT_TRUE(open_gl_scratch(64, 48));
	Texture square(256, 256, TEX_DIM_2D), wide(512, 256, TEX_DIM_2D);
	const struct {
		const Texture *tex;
		float frame;
		bool to_sides;
		float x0, x1;
	} cases[] = {
		{&square, 4.0f / 3.0f, false, 0.0f, 1.0f},
		{&square, 16.0f / 9.0f, false, 0.125f, 0.875f},   // pillarboxed
		{&square, 16.0f / 9.0f, true, 0.0f, 1.0f},        // widened to the sides
		{&wide, 4.0f / 3.0f, true, -0.5f, 1.5f},          // its middle is the frame
		{&wide, 16.0f / 9.0f, true, -0.25f, 1.25f},
		{&wide, 0.0f, true, 0.0f, 1.0f},                  // no frame yet
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.tex->buffer.width << " wide on " << c.frame);
		Vector2 start, end;
		dsys::picture_span(c.tex, c.frame, c.to_sides, &start, &end);
		EXPECT_NEAR(start.x, c.x0, 1e-5f);
		EXPECT_NEAR(end.x, c.x1, 1e-5f);
		EXPECT_EQ(start.y, 0.0f);
		EXPECT_EQ(end.y, 1.0f);
	}
	close_gl_scratch();
}

// A frame kept at 4:3 in a wider and in a taller window: the picture,
// drawn at the frame's size, lies in the window's middle between black bars.
TEST(FrameShape, A43FrameIsBoxedInTheMiddleOfTheWindow)
{
	const struct {
		int win_w, win_h;
		FrameRect frame;
	} cases[] = {
		{480, 270, {60, 0, 360, 270}},   // pillarboxed
		{320, 300, {0, 30, 320, 240}},   // letterboxed
		{320, 240, {0, 0, 320, 240}},    // the window itself
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.win_w << "x" << c.win_h);
		FrameRect r = fit_frame_in_window(c.win_w, c.win_h, 4.0f / 3.0f);
		EXPECT_EQ(r.x, c.frame.x);
		EXPECT_EQ(r.y, c.frame.y);
		EXPECT_EQ(r.w, c.frame.w);
		EXPECT_EQ(r.h, c.frame.h);

		GraphicsInitParameters gip = any_window_parameters(c.win_w, c.win_h, false);
		gip.boxed_4_3 = true;
		std::string dir;
		ASSERT_TRUE(open_gl_scratch_with(gip, &dir));
		const GraphicsInitParameters *gp = get_graphics_init_parameters();
		EXPECT_EQ(gp->x, c.frame.w);
		EXPECT_EQ(gp->y, c.frame.h);
		EXPECT_EQ(window_width(), c.win_w);
		EXPECT_EQ(window_height(), c.win_h);

		clear(Color(1, 1, 1, 1));
		present_frame();
		glext::glBindFramebuffer(GL_FRAMEBUFFER, 0);
		std::vector<unsigned char> px((size_t)c.win_w * c.win_h * 4);
		glFinish();
		glReadPixels(0, 0, c.win_w, c.win_h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
		present_done();
		auto lit = [&](int x, int y) { return px[((size_t)y * c.win_w + x) * 4] > 128; };
		const FrameRect &f = c.frame;
		EXPECT_TRUE(lit(f.x, f.y));
		EXPECT_TRUE(lit(f.x + f.w - 1, f.y + f.h - 1));
		EXPECT_TRUE(lit(c.win_w / 2, c.win_h / 2));
		if(f.x > 0) {
			EXPECT_FALSE(lit(f.x - 1, c.win_h / 2));
			EXPECT_FALSE(lit(f.x + f.w, c.win_h / 2));
		}
		if(f.y > 0) {
			EXPECT_FALSE(lit(c.win_w / 2, f.y - 1));
			EXPECT_FALSE(lit(c.win_w / 2, f.y + f.h));
		}
		// A window resized to another shape gets the frame that fits it.
		ASSERT_TRUE(resize_graphics_context(400, 200));
		EXPECT_EQ(gp->x, 267);
		EXPECT_EQ(gp->y, 200);
		EXPECT_EQ(window_width(), 400);
		EXPECT_EQ(window_height(), 200);
		close_gl_scratch();
	}
}

}  // namespace
