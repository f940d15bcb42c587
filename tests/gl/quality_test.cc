// Quality levels on the software renderer the tests run on: auto picks
// fast and says so; fast draws a wide window at no more than 1024x768's
// pixels and scales the frame up to fill it (or its 4:3 middle); and the
// fast picture of each slow stretch of the show stays within the bounds
// the level promises against the full one.
#include <dirent.h>
#include <ftw.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <GL/gl.h>

#include "child_process.h"
#include "gl_scratch.h"
#include "image/image.h"
#include "log_capture.h"
#include "quelmar/draw.h"
#include "quelmar/frame_buffer.h"
#include "quelmar/gfx_context.h"
#include "quelmar/glext.h"
#include "quelmar/quality.h"
#include "x_display_hold.h"

namespace {

// The renderer runs on a private X server of its own, of its frame's size.
const bool display_held = hold_x_display();

TEST(Quality, AutoOnASoftwareRendererIsFastAndTheStartUpLineSaysWhy)
{
	LogCapture cap;
	GraphicsInitParameters gip = any_window_parameters(320, 240, false);
	gip.quality = QUALITY_AUTO;
	gip.quality_from = "quelmar.conf";
	ASSERT_TRUE(open_gl_scratch_with(gip));
	const char *renderer = (const char *)glGetString(GL_RENDERER);
	ASSERT_TRUE(is_software_renderer(renderer)) << renderer << ": the tests expect llvmpipe";
	EXPECT_EQ(get_quality(), QUALITY_FAST);
	EXPECT_EQ(cap.count("quality: "), 1) << cap.joined();
	EXPECT_TRUE(cap.contains(std::string("quality: fast (auto: the OpenGL renderer \"") + renderer))
			<< cap.joined();
	close_gl_scratch();

	cap.clear();
	gip.quality = QUALITY_FULL;
	gip.quality_from = "--quality";
	ASSERT_TRUE(open_gl_scratch_with(gip));
	EXPECT_EQ(get_quality(), QUALITY_FULL);
	EXPECT_TRUE(cap.contains("quality: full (--quality)")) << cap.joined();
	close_gl_scratch();
}

// The window's pixels after a frame cleared to white has been presented;
// true where lit.
std::vector<bool> presented_white(int win_w, int win_h)
{
	clear(Color(1, 1, 1, 1));
	present_frame();
	glext::glBindFramebuffer(GL_FRAMEBUFFER, 0);
	std::vector<unsigned char> px((size_t)win_w * win_h * 4);
	glFinish();
	glPixelStorei(GL_PACK_ALIGNMENT, 4);
	glReadPixels(0, 0, win_w, win_h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
	present_done();
	std::vector<bool> lit((size_t)win_w * win_h);
	for(size_t i = 0; i < lit.size(); i++) lit[i] = px[i * 4] > 128;
	return lit;
}

TEST(Quality, FastCapsTheFramesPixelsAndScalesItToTheWindow)
{
	const int win_w = 1920, win_h = 1080;
	const struct {
		bool boxed;
		QualityLevel level;
		FrameRect place;  // where the picture lies in the window
	} cases[] = {
		{false, QUALITY_FAST, {0, 0, win_w, win_h}},
		{true, QUALITY_FAST, {240, 0, 1440, 1080}},
		{false, QUALITY_FULL, {0, 0, win_w, win_h}},
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << (c.boxed ? "4:3 " : "fill ") << quality_name(c.level));
		GraphicsInitParameters gip = any_window_parameters(win_w, win_h, false);
		gip.boxed_4_3 = c.boxed;
		gip.quality = c.level;
		ASSERT_TRUE(open_gl_scratch_with(gip));
		const GraphicsInitParameters *gp = get_graphics_init_parameters();
		EXPECT_EQ(window_width(), win_w);
		EXPECT_EQ(window_height(), win_h);
		if(c.level == QUALITY_FAST) {
			EXPECT_LE((long)gp->x * gp->y, 786432L);
			EXPECT_GT((long)gp->x * gp->y, 786432L * 99 / 100);  // no smaller than it need be
			// The frame keeps the shape of its place, so the lenses frame
			// the scene as they would at full size.
			EXPECT_NEAR((double)gp->x / gp->y, (double)c.place.w / c.place.h, 0.005);
		} else {
			EXPECT_EQ(gp->x, win_w);
			EXPECT_EQ(gp->y, win_h);
		}
		GLint viewport[4];
		glGetIntegerv(GL_VIEWPORT, viewport);
		EXPECT_LE((long)viewport[2] * viewport[3], (long)gp->x * gp->y);

		std::vector<bool> lit = presented_white(win_w, win_h);
		auto at = [&](int x, int y) { return (bool)lit[(size_t)y * win_w + x]; };
		const FrameRect &p = c.place;
		// The whole place is covered, to its last pixels; the bars stay black.
		EXPECT_TRUE(at(p.x, p.y));
		EXPECT_TRUE(at(p.x + p.w - 1, p.y));
		EXPECT_TRUE(at(p.x, p.y + p.h - 1));
		EXPECT_TRUE(at(p.x + p.w - 1, p.y + p.h - 1));
		EXPECT_TRUE(at(win_w / 2, win_h / 2));
		if(p.x > 0) {
			EXPECT_FALSE(at(p.x - 1, win_h / 2));
			EXPECT_FALSE(at(p.x + p.w, win_h / 2));
		}
		close_gl_scratch();
	}
}

// How far two pictures of the same size differ, in 0 to 255 steps over R,
// G and B: on average over the frame, and in the 32x32 region that
// differs most.
struct Difference {
	double mean = 0.0, worst_region = 0.0;
};

Difference difference(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b, int w, int h)
{
	const int region = 32;
	int rw = (w + region - 1) / region, rh = (h + region - 1) / region;
	std::vector<double> sums((size_t)rw * rh, 0.0);
	std::vector<int> counts((size_t)rw * rh, 0);
	double total = 0.0;
	for(int y = 0; y < h; y++) {
		for(int x = 0; x < w; x++) {
			uint32_t pa = a[(size_t)y * w + x], pb = b[(size_t)y * w + x];
			int d = 0;
			for(int shift = 0; shift < 24; shift += 8) {
				d += abs((int)((pa >> shift) & 0xff) - (int)((pb >> shift) & 0xff));
			}
			total += d;
			size_t r = (size_t)(y / region) * rw + x / region;
			sums[r] += d;
			counts[r] += 3;
		}
	}
	Difference diff;
	diff.mean = total / (3.0 * w * h);
	for(size_t r = 0; r < sums.size(); r++) {
		diff.worst_region = std::max(diff.worst_region, sums[r] / counts[r]);
	}
	return diff;
}

std::vector<uint32_t> load_pixels(const std::string &fname, int *w, int *h)
{
	unsigned long pw = 0, ph = 0;
	std::vector<uint32_t> out;
	if(uint32_t *px = (uint32_t *)load_image(fname.c_str(), &pw, &ph)) {
		out.assign(px, px + pw * ph);
		free_image(px);
	}
	*w = (int)pw;
	*h = (int)ph;
	return out;
}

int remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
	return remove(path);
}

// One moment of each slow stretch: the box over the platforms near its end,
// where the blob fills the screen; the cylinder over the tunnel; the
// credits.
TEST(Quality, FastStaysWithinItsBoundsOfTheFullPicture)
{
	ASSERT_TRUE(display_held);
	char tmpl[] = "/tmp/quality_test_XXXXXX";
	ASSERT_TRUE(mkdtemp(tmpl));
	std::string dir = tmpl;
	const char *times[] = {"75.5", "144", "172"};
	const char *names[] = {"frame_0075500.png", "frame_0144000.png", "frame_0172000.png"};
	for(const char *level : {"full", "fast"}) {
		std::vector<std::string> args = {"--quiet", "-s", "1024x768", "--quality", level,
			"--shot-dir", dir + "/" + level};
		for(const char *t : times) args.insert(args.end(), {"--shot", t});
		std::string out, err;
		ASSERT_EQ(0, run_program(RENDER_EXE, args, dir, &out, &err)) << err;
	}
	bool any_differs = false;
	for(const char *name : names) {
		SCOPED_TRACE(name);
		int w, h, fw, fh;
		std::vector<uint32_t> full = load_pixels(dir + "/full/" + name, &w, &h);
		std::vector<uint32_t> fast = load_pixels(dir + "/fast/" + name, &fw, &fh);
		ASSERT_EQ(w, 1024);
		ASSERT_EQ(h, 768);
		ASSERT_EQ(fw, w);
		ASSERT_EQ(fh, h);
		Difference d = difference(full, fast, w, h);
		EXPECT_LE(d.mean, 3.0);
		EXPECT_LE(d.worst_region, 24.0);
		if(d.mean > 0.0) any_differs = true;
	}
	// The levers are in: the level was taken up.
	EXPECT_TRUE(any_differs);
	nftw(dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace
