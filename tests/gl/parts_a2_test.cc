// The greets and credits parts built from the show's own content and drawn
// at set local times: each shows what a viewer should see (the gold
// lettering in front of the sky, the credits on their drum and the glowing
// designs drifting behind), and never the red-banded placeholder of a
// missing texture. A part whose content is missing ends the program with
// a message naming the file.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/log.h"
#include "dsys/dsys.h"
#include "frame_pixels.h"
#include "gl_scratch.h"
#include "p_credits.h"
#include "p_greets.h"
#include "part_driver.h"
#include "quelmar/gfx_context.h"
#include "quelmar/object.h"
#include "quelmar/scene.h"
#include "quelmar/scene_loader.h"
#include "show_copy.h"
#include "sync/track_file.h"
#include "missing_content.h"
#include "x_display_hold.h"

namespace {

// Windows open and close one after another, here and in death-test
// children: keep the X server from resetting in between.
const bool display_held = hold_x_display();

const int win_w = 512, win_h = 384;  // the cameras' 4:3

// The lettering and the credits' title: warm, red well above blue.
bool golden(uint32_t c) { return red(c) > 110 && red(c) > blue(c) + 50 && green(c) > blue(c) + 15; }
// The credits' labels: blue-green, blue well above red.
bool cool(uint32_t c) { return blue(c) > 90 && blue(c) > red(c) + 40; }

// The show's clock, which the parts' sync tracks follow: a part drawn at
// local time t is at show time part_start + t.
double show_now;
double read_show_now() { return show_now; }
unsigned long part_start;
// Where the script starts the greetings (show/demoscript): their camera's
// gaze is a track of the show's time.
const unsigned long greets_start = 86400;

// One window for all drawing tests, in a copy of the show directory.
class PartsA2Draw : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		show = new ShowCopy;
		ASSERT_TRUE(open_gl_scratch(win_w, win_h));
		ASSERT_EQ(chdir(show->path().c_str()), 0);
		// As the program does before building its parts: scene files name
		// their images relative to it.
		set_scene_data_path("data/img");
		// The tracks the show ships, on the show's clock.
		load_track_files(sync_track_base);
		dsys::set_clock_sources(read_show_now, 0);
	}
	static void TearDownTestSuite()
	{
		// The parts' scenes hold GL resources: they go before the context.
		delete greets;
		delete credits;
		greets = 0;
		credits = 0;
		close_gl_scratch();
		delete show;
	}

	// Frame at msec of the part, read back and kept under name.
	template <class P>
	static FramePixels frame(P *part, unsigned long msec, const char *name)
	{
		show_now = part_start + msec;
		part->draw_at(msec);
		FramePixels fp = read_frame();
		keep_frame(fp, name);
		return fp;
	}

	static ShowCopy *show;
	static Driven<GreetsPart> *greets;
	static Driven<CreditsPart> *credits;
};

ShowCopy *PartsA2Draw::show;
Driven<GreetsPart> *PartsA2Draw::greets;
Driven<CreditsPart> *PartsA2Draw::credits;

// Shows or hides the greetings' lettering.
void show_lettering(dsys::ScenePart *part, bool show)
{
	for(Object *obj : *part->get_scene()->get_object_list()) {
		if(obj->get_material_ptr()->name == "03 - Default") obj->set_hidden(!show);
	}
}

// Pixels where the lettering shows, and how many of them are gold.
struct Lettering {
	int drawn, gold;
};
Lettering lettering(const FramePixels &with, const FramePixels &without)
{
	Lettering l = {0, 0};
	for(int y = 0; y < with.height; y++) {
		for(int x = 0; x < with.width; x++) {
			if(with.rgb(x, y) == without.rgb(x, y)) continue;
			l.drawn++;
			if(golden(with.rgb(x, y))) l.gold++;
		}
	}
	return l;
}

TEST_F(PartsA2Draw, GreetingsFlyPastInGoldInFrontOfTheSky)
{
	greets = new Driven<GreetsPart>;
	part_start = greets_start;

	// The sky fills the view at every time.
	FramePixels a = frame(greets, 0, "greets_00000");
	EXPECT_GT(count_if(a, lit), win_w * win_h * 9 / 10);
	EXPECT_EQ(count_if(a, placeholder_red), 0);

	// A name in the middle of its flight, large and gold; and the next one
	// later, elsewhere on screen.
	struct Moment {
		unsigned long msec;
		const char *name;
	} moments[] = {{4500, "greets_04500"}, {8500, "greets_08500"}};
	std::vector<uint8_t> first_name;
	for(const Moment &m : moments) {
		FramePixels with = frame(greets, m.msec, m.name);
		EXPECT_EQ(count_if(with, placeholder_red), 0) << m.msec;
		show_lettering(greets, false);
		FramePixels without = frame(greets, m.msec, "greets_bare");
		show_lettering(greets, true);

		Lettering l = lettering(with, without);
		EXPECT_GT(l.drawn, win_w * win_h / 100) << m.msec;
		EXPECT_GT(l.gold, l.drawn * 3 / 4) << m.msec;

		std::vector<uint8_t> mask(with.argb.size());
		for(size_t i = 0; i < mask.size(); i++) mask[i] = with.argb[i] != without.argb[i];
		if(first_name.empty()) {
			first_name = mask;
		} else {
			int both = 0, here = 0;
			for(size_t i = 0; i < mask.size(); i++) {
				here += mask[i];
				both += mask[i] && first_name[i];
			}
			EXPECT_LT(both, here / 2) << "the names fly through the same place";
		}
	}

	// The scene runs at half speed: a local time one millisecond later is
	// the same moment of the scene.
	FramePixels b = frame(greets, 4500, "greets_04500");
	FramePixels b2 = frame(greets, 4501, "greets_04501");
	EXPECT_TRUE(b2.argb == b.argb);
	FramePixels b3 = frame(greets, 4502, "greets_04502");
	EXPECT_FALSE(b3.argb == b.argb);
}

TEST_F(PartsA2Draw, CreditsRollOnTheDrumWithDesignsGlowingBehind)
{
	// The designs' layout comes from rand(): fix it for the test.
	srand(1);
	credits = new Driven<CreditsPart>;
	part_start = 0;

	// At the start the title block, gold over blue, faces the viewer on
	// the drum in the left half; no design has come into view yet.
	FramePixels a = frame(credits, 0, "credits_00000");
	EXPECT_GT(count_if(a, golden, 0, 0, win_w / 2, win_h), 300);
	EXPECT_GT(count_if(a, cool, 0, 0, win_w / 2, win_h), 100);
	EXPECT_EQ(count_if(a, lit, win_w / 2, 0, win_w, win_h), 0);
	EXPECT_EQ(count_if(a, placeholder_red), 0);

	// Later another block has rolled to the front, and the designs drift
	// across the right of the view, glowing.
	FramePixels b = frame(credits, 24000, "credits_24000");
	EXPECT_EQ(count_if(b, placeholder_red), 0);
	int changed = 0;
	for(int y = 0; y < win_h; y++) {
		for(int x = 0; x < win_w / 2; x++) {
			if(a.rgb(x, y) != b.rgb(x, y)) changed++;
		}
	}
	EXPECT_GT(changed, 2000);
	EXPECT_LT(count_if(b, golden, 0, 0, win_w / 2, win_h), count_if(a, golden, 0, 0, win_w / 2, win_h) / 4);
	EXPECT_GT(count_if(b, lit, win_w / 2, 0, win_w, win_h), win_w * win_h / 20);
}

// ---- missing content ----

class PartsA2MissingContent : public ::testing::TestWithParam<MissingCase> {};

TEST_P(PartsA2MissingContent, EndsTheProgramNamingTheFile)
{
	expect_missing_content_exit(GetParam(), "parts_a2");
}

INSTANTIATE_TEST_SUITE_P(Parts, PartsA2MissingContent, ::testing::Values(
		MissingCase{"data/geom/flygreets.3ds", 0, build_part_in<GreetsPart>,
			"E: greets: could not load the scene data/geom/flygreets\\.3ds"},
		MissingCase{"sdr/teapot_p.glsl", 0, build_part_in<GreetsPart>,
			"E: greets: could not build the GPU program from sdr/teapot_v\\.glsl and sdr/teapot_p\\.glsl"},
		MissingCase{"data/geom/designs.3ds", 0, build_part_in<CreditsPart>,
			"E: credits: could not load the scene data/geom/designs\\.3ds"},
		MissingCase{"data/img/credits_blur.png", 0, build_part_in<CreditsPart>,
			"E: credits: missing texture data/img/credits_blur\\.png"},
		MissingCase{"sdr/credtxt_v.glsl", 0, build_part_in<CreditsPart>,
			"E: credits: could not build the GPU program from sdr/credtxt_v\\.glsl and sdr/credtxt_p\\.glsl"},
		MissingCase{"sdr/gblur_p.glsl", 0, build_part_in<CreditsPart>,
			"E: credits: could not build the GPU program from sdr/design_v\\.glsl and sdr/gblur_p\\.glsl"}));

}  // namespace
