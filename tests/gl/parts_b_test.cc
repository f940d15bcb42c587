// The intro, tunnel, design-curve and cylinder parts built from the show's
// own content and drawn at set local times: each shows what a viewer
// should see (the green logo stroke, the tunnel's squares, the blue strands
// on both sides, the metal cylinder), nothing where nothing belongs, and
// never the red-banded placeholder of a missing texture. A part whose
// content is missing ends the program with a message naming the file.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/log.h"
#include "frame_pixels.h"
#include "gl_scratch.h"
#include "p_cyl.h"
#include "p_dcurve.h"
#include "p_intro.h"
#include "p_tunnel.h"
#include "part_driver.h"
#include "quelmar/gfx_context.h"
#include "quelmar/texman.h"
#include "quelmar/texture.h"
#include "show_copy.h"
#include "missing_content.h"
#include "x_display_hold.h"

namespace {

// Windows open and close one after another, here and in death-test
// children: keep the X server from resetting in between.
const bool display_held = hold_x_display();

const int win_w = 512, win_h = 384;  // the cameras' 4:3

bool greenish(uint32_t c) { return green(c) > 40 && green(c) > red(c) + 20 && green(c) > blue(c) + 20; }
bool whitish(uint32_t c) { return red(c) > 150 && green(c) > 150 && blue(c) > 150; }
bool bluish(uint32_t c) { return blue(c) > 80 && blue(c) > red(c) + 30; }

// One window for all drawing tests, in a copy of the show directory.
class PartsDraw : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		show = new ShowCopy;
		ASSERT_TRUE(open_gl_scratch(win_w, win_h));
		ASSERT_EQ(chdir(show->path().c_str()), 0);
	}
	static void TearDownTestSuite()
	{
		// The parts' scenes hold GL resources: they go before the context.
		delete intro;
		delete tunnel;
		delete dcurve;
		delete cyl;
		intro = 0;
		tunnel = 0;
		dcurve = 0;
		cyl = 0;
		close_gl_scratch();
		delete show;
	}

	// Frame at msec of the part, read back and kept under name.
	template <class P>
	static FramePixels frame(P *part, unsigned long msec, const char *name)
	{
		part->draw_at(msec);
		FramePixels fp = read_frame();
		keep_frame(fp, name);
		return fp;
	}

	static ShowCopy *show;
	static Driven<IntroPart> *intro;
	static Driven<TunnelPart> *tunnel;
	static Driven<DCurvePart> *dcurve;
	static Driven<CylPart> *cyl;
};

ShowCopy *PartsDraw::show;
Driven<IntroPart> *PartsDraw::intro;
Driven<TunnelPart> *PartsDraw::tunnel;
Driven<DCurvePart> *PartsDraw::dcurve;
Driven<CylPart> *PartsDraw::cyl;

TEST_F(PartsDraw, IntroLightsAMovingWindowOfTheGreenLogo)
{
	intro = new Driven<IntroPart>;

	FramePixels a = frame(intro, 500, "intro_0500");
	int stroke = count_if(a, greenish);
	EXPECT_GT(stroke, 150);
	EXPECT_EQ(count_if(a, placeholder_red), 0);

	// Later in the cycle the lit window lies elsewhere along the logo.
	FramePixels b = frame(intro, 1300, "intro_1300");
	EXPECT_GT(count_if(b, greenish), 150);
	int both = 0;
	for(int y = 0; y < win_h; y++) {
		for(int x = 0; x < win_w; x++) {
			if(greenish(a.rgb(x, y)) && greenish(b.rgb(x, y))) both++;
		}
	}
	EXPECT_LT(both, stroke / 4);

	// Late in the wave its ripple is far finer than a pixel: the stroke
	// sweeps a solid band between the ripple's crests and troughs, white
	// where its green strokes pile up, not a thin line wherever the
	// stroke's steps happened to land on the ripple.
	FramePixels d = frame(intro, 8200, "intro_8200");
	EXPECT_GT(count_if(d, whitish), 600);

	// While the wave runs, the same point of the cycle looks different one
	// cycle later; once it has settled the logo lies steady across the
	// middle and every cycle looks the same.
	FramePixels a2 = frame(intro, 1800 + 500, "intro_2300");
	EXPECT_TRUE(a2.argb != a.argb) << "the wave does not move";
	FramePixels c = frame(intro, 6 * 1800 + 500, "intro_11300");
	EXPECT_GT(count_if(c, greenish, win_w / 8, win_h / 4, win_w * 7 / 8, win_h * 3 / 4), 150);
	EXPECT_EQ(count_if(c, lit, 0, 0, win_w, win_h / 8), 0);
	EXPECT_EQ(count_if(c, lit, 0, win_h * 7 / 8, win_w, win_h), 0);
	FramePixels c2 = frame(intro, 7 * 1800 + 500, "intro_13100");
	EXPECT_TRUE(c2.argb == c.argb) << "the settled logo still moves";
}

TEST_F(PartsDraw, TunnelSquaresFillTheViewUntilTheStreamRunsOut)
{
	tunnel = new Driven<TunnelPart>;

	FramePixels a = frame(tunnel, 2000, "tunnel_2000");
	EXPECT_GT(count_if(a, lit), win_w * win_h / 5);
	EXPECT_GT(count_if(a, bluish), win_w * win_h / 10);
	EXPECT_EQ(count_if(a, placeholder_red), 0);
	// Additive, but not burnt out: the walls keep their colour.
	EXPECT_LT(a.count(0xffffff), win_w * win_h / 10);

	// Every square has passed the camera.
	FramePixels end = frame(tunnel, 14500, "tunnel_14500");
	EXPECT_EQ(count_if(end, lit), 0);
}

TEST_F(PartsDraw, TunnelSquaresShowWhatAReloadedPictureHasInItsMiddle)
{
	if(!tunnel) tunnel = new Driven<TunnelPart>;
	// The director reloads the squares' picture: one that shows only a
	// block in its very middle, which the show's own picture leaves clear.
	Texture *tex = get_texture("data/img/04.png");
	ASSERT_TRUE(tex);
	const int n = 64;
	std::vector<unsigned int> px(n * n, 0x00000000u);
	for(int y = n / 2 - 4; y < n / 2 + 4; y++) {
		for(int x = n / 2 - 4; x < n / 2 + 4; x++) px[y * n + x] = 0xffffffffu;
	}
	Buffer<unsigned int> block;
	block.width = block.height = n;
	block.data = px.data();
	tex->set_pixel_data(block);
	block.data = 0;  // the vector owns the pixels

	FramePixels a = frame(tunnel, 2000, "tunnel_block_2000");
	EXPECT_GT(count_if(a, lit), win_w * win_h / 100);

	ASSERT_EQ(reload_texture_file("data/img/04.png"), 1);
	FramePixels b = frame(tunnel, 2000, "tunnel_reloaded_2000");
	EXPECT_GT(count_if(b, bluish), win_w * win_h / 10);
}

TEST_F(PartsDraw, DesignStrandsGrowOnBothSidesAndFade)
{
	dcurve = new Driven<DCurvePart>;

	EXPECT_EQ(count_if(frame(dcurve, 0, "dcurve_0000"), lit), 0);

	FramePixels a = frame(dcurve, 6000, "dcurve_6000");
	EXPECT_GT(count_if(a, bluish, 0, 0, win_w / 2, win_h), 100);
	EXPECT_GT(count_if(a, bluish, win_w / 2, 0, win_w, win_h), 100);
	EXPECT_EQ(count_if(a, placeholder_red), 0);

	// Half grown: at full brightness but shorter.
	FramePixels b = frame(dcurve, 2500, "dcurve_2500");
	EXPECT_GT(count_if(b, bluish), 50);
	EXPECT_LT(count_if(b, lit), count_if(a, lit));

	EXPECT_EQ(count_if(frame(dcurve, 10500, "dcurve_10500"), lit), 0);
}

TEST_F(PartsDraw, CylinderRisesIntoTheUpperHalf)
{
	cyl = new Driven<CylPart>;

	// Still below the view at the start.
	EXPECT_EQ(count_if(frame(cyl, 0, "cyl_0000"), lit), 0);

	// Risen: its lower rim lies a little below the middle of the screen and
	// it reaches past the top; nothing in the lowest quarter.
	FramePixels a = frame(cyl, 4000, "cyl_4000");
	EXPECT_GT(count_if(a, lit, 0, 0, win_w, win_h / 2), win_w * win_h / 16);
	EXPECT_EQ(count_if(a, lit, 0, win_h * 3 / 4, win_w, win_h), 0);
	EXPECT_EQ(count_if(a, placeholder_red), 0);
	// Not a flat colour: shading, highlight and reflection vary across it.
	int dark = count_if(a, [](uint32_t c) { return lit(c) && red(c) + green(c) + blue(c) < 200; });
	int bright = count_if(a, [](uint32_t c) { return red(c) + green(c) + blue(c) > 450; });
	EXPECT_GT(dark, 100);
	EXPECT_GT(bright, 50);

	// It keeps writhing: a later frame differs.
	FramePixels b = frame(cyl, 6000, "cyl_6000");
	int changed = 0;
	for(size_t i = 0; i < a.argb.size(); i++) {
		if((a.argb[i] & 0xffffff) != (b.argb[i] & 0xffffff)) changed++;
	}
	EXPECT_GT(changed, win_w * win_h / 20);
}

// ---- missing content ----

class PartsMissingContent : public ::testing::TestWithParam<MissingCase> {};

TEST_P(PartsMissingContent, EndsTheProgramNamingTheFile)
{
	expect_missing_content_exit(GetParam(), "parts_b");
}

INSTANTIATE_TEST_SUITE_P(Parts, PartsMissingContent, ::testing::Values(
		MissingCase{"data/curves/qtrz.curve", 0, build_part_in<IntroPart>,
			"E: .*data/curves/qtrz\\.curve"},
		MissingCase{"sdr/tunnel_p.glsl", 0, build_part_in<TunnelPart>,
			"E: .*sdr/tunnel_p\\.glsl"},
		MissingCase{"data/curves/design01", 0, build_part_in<DCurvePart>,
			"E: .*data/curves/design01.*PAPARIA!"},
		MissingCase{"data/img/refmap2.png", 0, build_part_in<CylPart>,
			"E: cyl: missing texture data/img/refmap2\\.png"},
		MissingCase{"sdr/cyl_v.glsl", 0, build_part_in<CylPart>,
			"E: .*sdr/cyl_v\\.glsl"}));

}  // namespace
