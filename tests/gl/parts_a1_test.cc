// The box and platform parts built from the show's own content and drawn
// at set local times: each shows what a viewer should see (the orange blob
// with its outline sliding in and swelling to the walls; the platforms in
// their sky with the fire and the sparks), nothing where nothing belongs,
// and never the red-banded placeholder of a missing texture. A part whose
// content is missing ends the program with a message naming the file.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/log.h"
#include "file_3ds.h"
#include "frame_pixels.h"
#include "gl_scratch.h"
#include "p_box.h"
#include "p_plat.h"
#include "part_driver.h"
#include "quelmar/gfx_context.h"
#include "quelmar/object.h"
#include "quelmar/primitives.h"
#include "quelmar/scene.h"
#include "quelmar/scene_loader.h"
#include "show_copy.h"
#include "missing_content.h"
#include "x_display_hold.h"

namespace {

// Windows open and close one after another, here and in death-test
// children: keep the X server from resetting in between.
const bool display_held = hold_x_display();

const int win_w = 512, win_h = 384;  // the cameras' 4:3

// The blob's tones, from the deep shadow to the light one: red well above
// green well above blue.
bool orange(uint32_t c) { return red(c) > 50 && red(c) > green(c) + 25 && green(c) > blue(c) + 10; }
// The outline's dark grey over black.
bool outline_grey(uint32_t c)
{
	int lo = std::min(red(c), std::min(green(c), blue(c)));
	int hi = std::max(red(c), std::max(green(c), blue(c)));
	return hi - lo < 16 && lo > 20 && hi < 120;
}
// The missing-texture placeholder's bands are pure red, however lit (looser
// than placeholder_red); the blob's darker tones keep half as much green as
// red.
bool placeholder_red_any_light(uint32_t c) { return red(c) > 100 && green(c) < red(c) / 5 && blue(c) < red(c) / 5; }

// One window for all drawing tests, in a copy of the show directory.
class PartsDraw : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		show = new ShowCopy;
		ASSERT_TRUE(open_gl_scratch(win_w, win_h));
		ASSERT_EQ(chdir(show->path().c_str()), 0);
		// As the program does before building its parts.
		set_scene_data_path("data/img");
	}
	static void TearDownTestSuite()
	{
		// The parts' scenes hold GL resources: they go before the context.
		delete box;
		delete plat;
		box = 0;
		plat = 0;
		close_gl_scratch();
		delete show;
	}

	static FramePixels frame(void (*draw)(unsigned long), unsigned long msec, const char *name)
	{
		draw(msec);
		FramePixels fp = read_frame();
		keep_frame(fp, name);
		return fp;
	}
	static FramePixels box_frame(unsigned long msec, const char *name)
	{
		return frame([](unsigned long t) { box->draw_at(t); }, msec, name);
	}
	static FramePixels plat_frame(unsigned long msec, const char *name)
	{
		return frame([](unsigned long t) { plat->draw_at(t); }, msec, name);
	}

	static ShowCopy *show;
	static Driven<BoxPart> *box;
	static Driven<PlatPart> *plat;
};

ShowCopy *PartsDraw::show;
Driven<BoxPart> *PartsDraw::box;
Driven<PlatPart> *PartsDraw::plat;

TEST_F(PartsDraw, BoxBlobSlidesInOutlinedAndSwellsToTheWalls)
{
	box = new Driven<BoxPart>;

	// Still behind the camera at the start.
	EXPECT_EQ(count_if(box_frame(0, "box_0000"), lit), 0);

	for(unsigned long msec : {2500ul, 4000ul, 5500ul, 7000ul, 9500ul, 12000ul, 20000ul}) {
		char name[32];
		snprintf(name, sizeof name, "box_%05lu", msec);
		box_frame(msec, name);
	}

	// Arrived: an orange blob in the middle, nothing at the edges, shaded in
	// several tones of the ramp.
	FramePixels a = box_frame(4000, "box_04000");
	EXPECT_GT(count_if(a, orange, win_w / 4, win_h / 4, win_w * 3 / 4, win_h * 3 / 4), win_w * win_h / 20);
	EXPECT_EQ(count_if(a, lit, 0, 0, win_w, 8), 0);
	EXPECT_EQ(count_if(a, placeholder_red_any_light), 0);

	// Near the pulse's low the outline is several pixels wide.
	FramePixels b = box_frame(7000, "box_07000");
	EXPECT_GT(count_if(b, orange), win_w * win_h / 20);
	EXPECT_GT(count_if(b, outline_grey), 300);

	// With the walls fully on, the blob is pressed out to the box, which
	// fills the view.
	FramePixels c = box_frame(12000, "box_12000");
	EXPECT_GT(count_if(c, orange), win_w * win_h / 2);
	EXPECT_EQ(count_if(c, placeholder_red_any_light), 0);
}

TEST_F(PartsDraw, PlatformsInTheSkyWithFireAndSparks)
{
	plat = new Driven<PlatPart>;
	Scene *scene = plat->scene_of();

	// Five faces of the sky box, the floor left out for the model's ground;
	// the program shades the paved tops and nothing else.
	int faces = 0, shaded = 0;
	for(Object *obj : *scene->get_object_list()) {
		if(dynamic_cast<ObjPlane*>(obj)) faces++;
		bool paved = obj->get_material_ptr()->name == "01 - Default";
		EXPECT_EQ(obj->get_render_params().gfxprog != 0, paved) << obj->name;
		if(paved) shaded++;
	}
	EXPECT_EQ(faces, 5);
	EXPECT_GE(shaded, 6);
	// The camera's sphere is not drawn.
	EXPECT_EQ(scene->get_object("Sphere01"), (Object*)0);

	// Early on the camera follows the sphere up past the fire. The
	// particles need a run of frames to build up.
	unsigned long msec = 0;
	for(; msec < 800; msec += 40) plat->draw_at(msec);
	FramePixels a = plat_frame(800, "plat_00800");
	// The sky above, the ground below.
	EXPECT_GT(count_if(a, lit), win_w * win_h * 9 / 10);
	EXPECT_GT(count_if(a, [](uint32_t c) { return blue(c) > red(c) && blue(c) > 60; }, 0, 0, win_w, win_h / 4),
			win_w * win_h / 8);
	EXPECT_EQ(count_if(a, placeholder_red_any_light), 0);

	// What the fire adds over the scene alone is warm light.
	FramePixels bare = frame([](unsigned long t) { plat->draw_scene_at(t); }, 800, "plat_00800_scene");
	int added = 0, warm = 0;
	for(int y = 0; y < win_h; y++) {
		for(int x = 0; x < win_w; x++) {
			uint32_t c = a.rgb(x, y), d = bare.rgb(x, y);
			int dr = red(c) - red(d), dg = green(c) - green(d), db = blue(c) - blue(d);
			if(dr + dg + db > 12) {
				added++;
				if(dr > db) warm++;
			}
		}
	}
	EXPECT_GT(added, 500);
	EXPECT_GT(warm, added * 3 / 4);

	// Later the platforms pass in front: the paved tops are lit, textured
	// stone, not black and not one flat colour.
	for(; msec < 9000; msec += 40) plat->draw_at(msec);
	FramePixels b = plat_frame(9000, "plat_09000");
	EXPECT_GT(count_if(b, lit), win_w * win_h * 9 / 10);
	EXPECT_EQ(count_if(b, placeholder_red_any_light), 0);
}

// ---- missing content ----

// A box scene that has the box, the camera and three of the four spheres.
void write_box_scene_without_sphere03(const std::string &dir)
{
	const std::vector<Xyz> tetra = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
	const std::vector<Face3> faces = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
	File3ds f;
	for(const char *name : {"Box01", "Sphere01", "Sphere02", "Sphere04"}) {
		f.add_mesh(name, tetra, faces);
		f.add_object_node(name);
	}
	f.add_camera("Camera01", Xyz{0, -20, 0}, Xyz{0, 0, 0}, 40);
	f.add_camera_node("Camera01");
	ASSERT_NE(f.save(dir + "/data/geom", "cube-traj.3ds"), "");
}

class PartsMissingContent : public ::testing::TestWithParam<MissingCase> {};

TEST_P(PartsMissingContent, EndsTheProgramNamingTheFile)
{
	expect_missing_content_exit(GetParam(), "parts_a1");
}

INSTANTIATE_TEST_SUITE_P(Parts, PartsMissingContent, ::testing::Values(
		MissingCase{"sdr/phong_p.glsl", 0, build_part_in<BoxPart>,
			"E: box: missing shader sdr/phong_p\\.glsl"},
		MissingCase{"data/geom/cube-traj.3ds", 0, build_part_in<BoxPart>,
			"E: box: data/geom/cube-traj\\.3ds could not be loaded"},
		MissingCase{"data/geom/cube-traj.3ds", write_box_scene_without_sphere03, build_part_in<BoxPart>,
			"E: box: data/geom/cube-traj\\.3ds has no object Sphere03"},
		MissingCase{"data/psys/red.psys", 0, build_part_in<PlatPart>,
			"E: plat: could not load the particle description data/psys/red\\.psys"},
		MissingCase{"sdr/phong_v.glsl", 0, build_part_in<PlatPart>,
			"E: .*sdr/phong_v\\.glsl"},
		MissingCase{"data/geom/6plat.3ds", 0, build_part_in<PlatPart>,
			"E: plat: data/geom/6plat\\.3ds could not be loaded"}));

}  // namespace
