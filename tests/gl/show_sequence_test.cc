// The whole show rendered through sequence rendering at one frame per
// second of show time: every part is built without an error, the script
// runs to its end, and at a moment inside each stretch of the script the
// frame shows something drawn. Frames are small so the run stays short.
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/log.h"
#include "dsys/dsys.h"
#include "dsys/part.h"
#include "image/image.h"
#include "log_capture.h"
#include "quelmar/gfx_context.h"
#include "quelmar/scene_loader.h"
#include "show_copy.h"
#include "vendra.h"

namespace {

const int frame_w = 320, frame_h = 240;

// Share of pixels brighter than near-black in a frame file.
double lit_share(const std::string &fname)
{
	unsigned long w, h;
	unsigned int *pix = (unsigned int*)load_image(fname.c_str(), &w, &h);
	if(!pix) return -1.0;
	unsigned long lit = 0;
	for(unsigned long i = 0; i < w * h; i++) {
		unsigned int p = pix[i];
		int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
		if(r + g + b > 60) ++lit;
	}
	free_image(pix);
	return (double)lit / (double)(w * h);
}

TEST(ShowSequence, EveryPartOfTheScriptDraws)
{
	ShowCopy show;
	// VENDRA_TEST_FRAMES keeps the frames in a directory of one's choice.
	const char *keep = getenv("VENDRA_TEST_FRAMES");
	std::string frames = keep ? keep : show.path() + "/frames";
	char prev_dir[4096];
	ASSERT_TRUE(getcwd(prev_dir, sizeof prev_dir));
	ASSERT_EQ(chdir(show.path().c_str()), 0);

	LogCapture cap;
	set_log_filename((show.path() + "/quelmar.log").c_str());
	ASSERT_TRUE(create_graphics_context(frame_w, frame_h, false));
	set_scene_data_path("data/img");

	std::vector<dsys::Part *> parts;
	create_parts(&parts);
	ASSERT_EQ(parts.size(), 8u);
	for(dsys::Part *p : parts) {
		dsys::add_part(p);
	}
	EXPECT_FALSE(cap.contains("E: ")) << cap.joined();

	ASSERT_TRUE(dsys::render_demo(1, frames.c_str()));
	int frame_count = 0;
	while(dsys::update_graphics() != -1 && frame_count < 400) {
		++frame_count;
	}
	// The script ends with END when the music does, just after three minutes.
	EXPECT_GE(frame_count, 180);
	EXPECT_LT(frame_count, 200);
	EXPECT_FALSE(cap.contains("E: ")) << cap.joined();
	EXPECT_FALSE(cap.contains("W: ")) << cap.joined();

	// One moment (in seconds) inside each stretch of the script.
	struct Moment {
		int sec;
		const char *what;
		double min_lit;  // the logo's lit window is a thin stroke
	};
	const Moment moments[] = {
		{8, "intro: the logo stroke", 0.0005},
		{20, "tunnel: the squares", 0.01},
		{40, "box: the blob", 0.01},
		{55, "plat: the platforms in the sky", 0.01},
		{70, "plat with the blob glowing over it", 0.01},
		{81, "dcurve: the strands", 0.01},
		{100, "greets: the lettering in the sky", 0.01},
		{130, "cyl: the cylinder", 0.01},
		{145, "tunnel with the cylinder glowing over it", 0.01},
		{170, "credits: the text and the designs", 0.01},
	};
	for(const Moment &m : moments) {
		char name[64];
		snprintf(name, sizeof name, "/quelmar_shot%04d.tga", m.sec);
		double share = lit_share(frames + name);
		EXPECT_GT(share, m.min_lit) << m.what << " at " << m.sec << " s";
	}

	for(dsys::Part *p : parts) {
		delete p;
	}
	destroy_graphics_context();
	set_log_filename("");
	ASSERT_EQ(chdir(prev_dir), 0);
}

}  // namespace
