// Render targets on a real context: a popped target holds the frame, the
// no-op cases, nesting, cube-map faces with their viewport, and drawing
// at a reduced size.
#include <stdint.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include "frame_pixels.h"
#include "gl_scratch.h"
#include "math/vmath.h"
#include "quelmar/draw.h"
#include "quelmar/reduced_draw.h"
#include "quelmar/render_state.h"
#include "quelmar/render_target.h"
#include "quelmar/texture.h"

namespace {

const int win_w = 128, win_h = 96;
const uint32_t red = 0xff0000, green = 0x00ff00, blue = 0x0000ff, yellow = 0xffff00;

class RenderTargetTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() { ASSERT_TRUE(open_gl_scratch(win_w, win_h)); }
	static void TearDownTestSuite() { close_gl_scratch(); }

	void SetUp() override
	{
		ASSERT_EQ(get_render_target_depth(), 0);
		set_zbuffering(false);
		clear(Color(0, 0, 0, 1));
	}
	void TearDown() override
	{
		set_zbuffering(true);
		EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
	}
};

void expect_viewport(int x, int y, int w, int h)
{
	GLint vp[4];
	glGetIntegerv(GL_VIEWPORT, vp);
	EXPECT_EQ(vp[0], x);
	EXPECT_EQ(vp[1], y);
	EXPECT_EQ(vp[2], w);
	EXPECT_EQ(vp[3], h);
}

TEST_F(RenderTargetTest, PoppedTargetHoldsTheLowerLeftOfTheFrame)
{
	Texture tex(64, 64, TEX_DIM_2D);
	set_render_target(&tex);
	EXPECT_EQ(get_render_target(), &tex);
	clear(Color(0, 0, 1));
	// A red square over the bottom-left 32 x 32 pixels.
	draw_scr_quad(Vector2(0, 1 - 32.0f / win_h), Vector2(32.0f / win_w, 1), Color(1, 0, 0));
	set_render_target(nullptr);
	EXPECT_EQ(get_render_target(), nullptr);

	FramePixels t = read_texture(&tex, GL_TEXTURE_2D);
	EXPECT_EQ(t.count(red, 0, 32, 32, 64), 32 * 32);
	EXPECT_EQ(t.count(red), 32 * 32);
	EXPECT_EQ(t.count(blue), 64 * 64 - 32 * 32);
	// The 2D target kept the window's viewport.
	expect_viewport(0, 0, win_w, win_h);
}

TEST_F(RenderTargetTest, PoppingAnEmptyStackOrPushingTheCurrentTargetDoesNothing)
{
	clear(Color(1, 0, 0));
	set_render_target(nullptr);
	EXPECT_EQ(get_render_target_depth(), 0);
	EXPECT_EQ(read_frame().count(red), win_w * win_h);
	expect_viewport(0, 0, win_w, win_h);

	// Pushing it again neither copies nor stacks it twice.
	Texture tex(64, 64, TEX_DIM_2D);
	set_render_target(&tex);
	FramePixels before = read_texture(&tex, GL_TEXTURE_2D);
	set_render_target(&tex);
	EXPECT_EQ(get_render_target_depth(), 1);
	EXPECT_EQ(read_texture(&tex, GL_TEXTURE_2D).argb, before.argb);
	set_render_target(nullptr);
	EXPECT_EQ(get_render_target_depth(), 0);
	EXPECT_EQ(read_texture(&tex, GL_TEXTURE_2D).count(red), 64 * 64);
}

TEST_F(RenderTargetTest, NestedTargetsEachReceiveTheFrameWhenLeft)
{
	Texture a(64, 64, TEX_DIM_2D), b(32, 32, TEX_DIM_2D);
	clear(Color(1, 0, 0));
	set_render_target(&a);
	set_render_target(&b);   // a stops being current: it gets the red frame
	EXPECT_EQ(read_texture(&a, GL_TEXTURE_2D).count(red), 64 * 64);

	clear(Color(0, 1, 0));
	set_render_target(nullptr);   // b gets green, a is current again
	EXPECT_EQ(read_texture(&b, GL_TEXTURE_2D).count(green), 32 * 32);
	EXPECT_EQ(get_render_target(), &a);
	EXPECT_EQ(read_texture(&a, GL_TEXTURE_2D).count(red), 64 * 64);

	set_render_target(nullptr);   // the frame was not restored: a gets green
	EXPECT_EQ(read_texture(&a, GL_TEXTURE_2D).count(green), 64 * 64);
}

TEST_F(RenderTargetTest, DirectTargetFillsAsACopyWouldAndLeavesTheFrame)
{
	// Twice the window each way, as the demo system's full-screen targets.
	Texture t(256, 256, TEX_DIM_2D), nested(32, 32, TEX_DIM_2D);
	FramePixels before = read_texture(&t, GL_TEXTURE_2D);

	clear(Color(1, 0, 0));
	bool direct = set_render_target_direct(&t);
	EXPECT_EQ(get_render_target(), &t);
	clear(Color(0, 1, 0));
	// A target pushed on top starts from what was drawn; drawing under it
	// reaches the direct target again when it is popped.
	set_render_target(&nested);
	EXPECT_EQ(read_frame().count(green), win_w * win_h);
	draw_scr_quad(Vector2(0, 1 - 8.0f / win_h), Vector2(8.0f / win_w, 1), Color(1, 1, 0));
	set_render_target(nullptr);
	EXPECT_EQ(read_texture(&nested, GL_TEXTURE_2D).count(yellow), 8 * 8);
	set_render_target(nullptr);
	EXPECT_EQ(get_render_target_depth(), 0);

	FramePixels tp = read_texture(&t, GL_TEXTURE_2D);
	EXPECT_EQ(tp.count(yellow, 0, 256 - 8, 8, 256), 8 * 8);
	EXPECT_EQ(tp.count(green, 0, 256 - win_h, win_w, 256) + tp.count(yellow), win_w * win_h);
	// Beyond the window's size the texture is as it was.
	int changed = 0;
	for(int y = 0; y < 256; y++) {
		for(int x = 0; x < 256; x++) {
			bool in_window = x < win_w && y >= 256 - win_h;
			if(!in_window && tp.rgb(x, y) != before.rgb(x, y)) changed++;
		}
	}
	EXPECT_EQ(changed, 0);
	expect_viewport(0, 0, win_w, win_h);
	if(direct) {
		// The frame saw the drawing only while the nested target needed it.
		FramePixels f = read_frame();
		EXPECT_EQ(f.count(green) + f.count(yellow), win_w * win_h);
	}
}

TEST_F(RenderTargetTest, CubeFaceTargetUsesTheCubeViewport)
{
	Texture cube(32, TEX_DIM_CUBE);
	FramePixels px_before = read_texture(&cube, GL_TEXTURE_CUBE_MAP_POSITIVE_X);

	set_render_target(&cube, CUBE_FACE_NX);
	expect_viewport(0, 0, 32, 32);
	clear(Color(1, 1, 0));
	set_render_target(nullptr);
	expect_viewport(0, 0, win_w, win_h);

	EXPECT_EQ(read_texture(&cube, GL_TEXTURE_CUBE_MAP_NEGATIVE_X).count(yellow), 32 * 32);
	EXPECT_EQ(read_texture(&cube, GL_TEXTURE_CUBE_MAP_POSITIVE_X).argb, px_before.argb);

	// Under a 2D target, popping the cube brings back the 2D target's size.
	Texture flat(64, 64, TEX_DIM_2D);
	set_render_target(&flat);
	set_render_target(&cube, CUBE_FACE_PZ);
	set_render_target(nullptr);
	expect_viewport(0, 0, 64, 64);
	set_render_target(nullptr);
	set_viewport(0, 0, win_w, win_h);
}

TEST_F(RenderTargetTest, CopyTextureTakesTheTextureSizeOrTheWindow)
{
	clear(Color(0, 0, 1));
	Texture small(64, 64, TEX_DIM_2D), big(256, 256, TEX_DIM_2D);
	copy_texture(&small, true);   // the window is larger: limited to the texture
	EXPECT_EQ(read_texture(&small, GL_TEXTURE_2D).count(blue), 64 * 64);

	copy_texture(&big, true);
	FramePixels t = read_texture(&big, GL_TEXTURE_2D);
	// Rows counted from the top of the texture: the window sits at its bottom.
	EXPECT_EQ(t.count(blue, 0, 256 - win_h, win_w, 256), win_w * win_h);
	EXPECT_EQ(t.count(blue), win_w * win_h);
	copy_texture(nullptr, true);
}

}  // namespace

// Drawing at a reduced size: what is drawn there is added onto the frame,
// stretched over the whole viewport, and the viewport comes back.
TEST(ReducedDrawTest, WhatIsDrawnSmallIsAddedOverTheWholeFrame)
{
	ASSERT_TRUE(open_gl_scratch(win_w, win_h));
	set_zbuffering(false);
	bool have_fbo = true;
	{
		ReducedDraw reduced;
		EXPECT_FALSE(reduced.begin(1.0f));
		EXPECT_FALSE(reduced.begin(0.0f));

		clear(Color(0, 0, 1));
		have_fbo = reduced.begin(0.5f);
		if(have_fbo) {
			expect_viewport(0, 0, win_w / 2, win_h / 2);
			// Red over the left half of the small picture: the left half
			// of the frame turns magenta, the right half keeps its blue.
			draw_scr_quad(Vector2(0, 0), Vector2(0.5f, 1), Color(1, 0, 0));
			reduced.add_to_frame();
			expect_viewport(0, 0, win_w, win_h);

			FramePixels f = read_frame();
			const uint32_t magenta = 0xff00ff;
			EXPECT_EQ(f.count(magenta, 0, 0, win_w / 2 - 2, win_h), (win_w / 2 - 2) * win_h);
			EXPECT_EQ(f.count(blue, win_w / 2 + 2, 0, win_w, win_h), (win_w / 2 - 2) * win_h);
			EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
		}
	}
	set_zbuffering(true);
	close_gl_scratch();
	if(!have_fbo) GTEST_SKIP() << "no frame buffer objects";
}

// Over a frame known to be black, the reduced picture may be written in
// place of added: the frame comes out the same, alpha included, colours
// that do not fill a channel too.
TEST(ReducedDrawTest, WrittenOverBlackIsTheSameAsAdded)
{
	ASSERT_TRUE(open_gl_scratch(win_w, win_h));
	set_zbuffering(false);
	bool have_fbo = true;
	FramePixels frames[2];
	for(int over_black = 0; over_black < 2 && have_fbo; over_black++) {
		ReducedDraw reduced;
		clear(Color(0, 0, 0));
		have_fbo = reduced.begin(0.5f);
		if(!have_fbo) break;
		draw_scr_quad(Vector2(0, 0), Vector2(0.5f, 1), Color(1.0f, 0.5f, 0.2f, 0.25f));
		reduced.add_to_frame(over_black != 0);
		frames[over_black] = read_frame();
		EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
	}
	if(have_fbo) {
		EXPECT_EQ(frames[0].argb, frames[1].argb);
		// Something was drawn, and the right half stayed black.
		EXPECT_EQ(frames[1].count(0, win_w / 2 + 2, 0, win_w, win_h), (win_w / 2 - 2) * win_h);
		EXPECT_EQ(frames[1].count(0, 0, 0, win_w / 2 - 2, win_h), 0);
	}
	set_zbuffering(true);
	close_gl_scratch();
	if(!have_fbo) GTEST_SKIP() << "no frame buffer objects";
}
