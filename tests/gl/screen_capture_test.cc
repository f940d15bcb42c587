// Screenshots on a real context: automatic names, the pixels in the saved
// file, and failures that leave the program running.
#include <stdint.h>
#include <unistd.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "gl_scratch.h"
#include "image/image.h"
#include "log_capture.h"
#include "math/vmath.h"
#include "quelmar/draw.h"
#include "quelmar/render_state.h"
#include "quelmar/screen_capture.h"

namespace {

const int win_w = 96, win_h = 64;

class ScreenCaptureTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() { ASSERT_TRUE(open_gl_scratch(win_w, win_h)); }
	static void TearDownTestSuite() { close_gl_scratch(); }
};

// Top left red, top right green, bottom half blue.
void draw_picture()
{
	set_zbuffering(false);
	clear(Color(0, 0, 1));
	draw_scr_quad(Vector2(0, 0), Vector2(0.5f, 0.5f), Color(1, 0, 0));
	draw_scr_quad(Vector2(0.5f, 0), Vector2(1, 0.5f), Color(0, 1, 0));
	set_zbuffering(true);
}

// The pixel at column x, row y from the top, as 0xRRGGBB.
uint32_t pixel(const void *img, int x, int y)
{
	return ((const uint32_t *)img)[y * win_w + x] & 0xffffff;
}

TEST_F(ScreenCaptureTest, UnnamedShotsAreNumberedAndHoldTheFrame)
{
	draw_picture();
	ASSERT_TRUE(screen_capture(nullptr, IMG_FMT_TGA));
	ASSERT_TRUE(screen_capture(nullptr, IMG_FMT_TGA));

	for(const char *name : {"quelmar_shot0000.tga", "quelmar_shot0001.tga"}) {
		unsigned long w = 0, h = 0;
		void *img = load_image(name, &w, &h);
		ASSERT_NE(img, nullptr) << name;
		EXPECT_EQ(w, (unsigned long)win_w);
		EXPECT_EQ(h, (unsigned long)win_h);
		EXPECT_EQ(pixel(img, 0, 0), 0xff0000u) << name;
		EXPECT_EQ(pixel(img, win_w - 1, 0), 0x00ff00u) << name;
		EXPECT_EQ(pixel(img, 0, win_h - 1), 0x0000ffu) << name;
		EXPECT_EQ(pixel(img, win_w / 2 - 1, win_h / 2 - 1), 0xff0000u) << name;
		EXPECT_EQ(pixel(img, win_w / 2, win_h / 2), 0x0000ffu) << name;
		free_image(img);
	}

	// The number goes on with the next format's extension.
	ASSERT_TRUE(screen_capture(nullptr, IMG_FMT_PPM));
	EXPECT_EQ(access("quelmar_shot0002.ppm", F_OK), 0);

	// The save flags are as they were.
	EXPECT_EQ(get_image_save_flags() & IMG_SAVE_INVERT, 0u);
}

TEST_F(ScreenCaptureTest, FailuresAreReportedAndNothingElseChanges)
{
	draw_picture();
	LogCapture log;
	EXPECT_FALSE(screen_capture("no_such_directory/shot.tga", IMG_FMT_TGA));
	EXPECT_TRUE(log.contains("no_such_directory/shot.tga")) << log.joined();
	EXPECT_FALSE(screen_capture("shot.png", IMG_FMT_PNG));

	// The program goes on: the next shot works.
	ASSERT_TRUE(screen_capture("named.tga", IMG_FMT_TGA));
	unsigned long w = 0, h = 0;
	void *img = load_image("named.tga", &w, &h);
	ASSERT_NE(img, nullptr);
	EXPECT_EQ(pixel(img, win_w - 1, win_h - 1), 0x0000ffu);
	free_image(img);
}

}  // namespace
