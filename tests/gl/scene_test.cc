// Scenes rendered on a real context: transparent objects drawn over the
// opaque ones, automatic reflection cube maps refreshed at their update
// intervals, stencil shadows darkening the floor behind an object, the sky
// cube, rendering without a camera and time ranges rendered to files.
#include <dirent.h>
#include <limits.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include "frame_pixels.h"
#include "gl_scratch.h"
#include "log_capture.h"
#include "math/vmath.h"
#include "quelmar/camera.h"
#include "quelmar/light.h"
#include "quelmar/object.h"
#include "quelmar/particles.h"
#include "quelmar/primitives.h"
#include "quelmar/render_state.h"
#include "quelmar/scene.h"
#include "quelmar/screen_capture.h"
#include "quelmar/texman.h"
#include "quelmar/texture.h"

namespace {

const int win = 128;
const int mid = win / 2;

class SceneTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() { ASSERT_TRUE(open_gl_scratch(win, win)); }
	static void TearDownTestSuite() { close_gl_scratch(); }
};

int red_of(uint32_t rgb) { return (rgb >> 16) & 0xff; }
int green_of(uint32_t rgb) { return (rgb >> 8) & 0xff; }
int blue_of(uint32_t rgb) { return rgb & 0xff; }
int brightness(uint32_t rgb) { return red_of(rgb) + green_of(rgb) + blue_of(rgb); }

// Shows col whatever the lights, with the opacity given.
Material emissive(const Color &col, float alpha = 1.0f)
{
	Material mat(Color(0, 0, 0, 1));
	mat.emissive_color = col;
	mat.alpha = alpha;
	mat.two_sided = true;
	return mat;
}

// A square facing the camera at z = -10 from depth z.
Object *wall(float z, const Material &mat)
{
	Object *obj = new ObjPlane(Vector3(0, 0, -1), Vector2(6, 6), 0);
	obj->set_position(Vector3(0, 0, z), LOCAL_PRS_TIME);
	obj->set_material(mat);
	return obj;
}

TEST_F(SceneTest, TransparentObjectsAreDrawnOverTheOpaqueOnesWhateverTheOrderAdded)
{
	Scene scene;
	scene.add_camera(new TargetCamera(Vector3(0, 0, -10), Vector3(0, 0, 0)));
	// Added first and nearest: drawn first it would hide the red wall from
	// the depth test, leaving green over black.
	scene.add_object(wall(0, emissive(Color(0, 1, 0), 0.5f)));
	scene.add_object(wall(2, emissive(Color(1, 0, 0))));
	Object *hidden = wall(1, emissive(Color(0, 0, 1)));
	hidden->set_hidden(true);
	scene.add_object(hidden);

	scene.render(0);
	FramePixels fp = read_frame();
	uint32_t c = fp.rgb(mid, mid);
	EXPECT_NEAR(red_of(c), 128, 8) << std::hex << c;
	EXPECT_NEAR(green_of(c), 128, 8) << std::hex << c;
	EXPECT_EQ(blue_of(c), 0) << std::hex << c;
	EXPECT_EQ(fp.rgb(1, 1), 0u);
	// Two planes of two triangles each; the hidden one is not counted.
	EXPECT_EQ(scene.get_frame_poly_count(), 4u);
}

// A sphere whose environment slot holds a cube map the scene renders: with
// a white tint, each face shows the background at its last update.
TEST_F(SceneTest, CubeMapFacesAreRenderedAtTheUpdateInterval)
{
	struct Case {
		int interval;
		std::vector<int> frames;  // of the first seven
	};
	const Case cases[] = {
		{0, {0}},
		{1, {0, 1, 2, 3, 4, 5, 6}},
		{3, {0, 3, 6}},
	};
	for(const Case &c : cases) {
		SCOPED_TRACE(c.interval);
		Scene scene;
		Texture *cube = new Texture(16, 16, TEX_DIM_CUBE);
		add_texture(cube);
		Object *ball = new ObjSphere(1.0f, 4);
		Material *mat = ball->get_material_ptr();
		mat->set_texture(cube, TEXSLOT_ENV);
		mat->specular_color = Color(1.0f);
		mat->env_intensity = 1.0f;
		mat->auto_refl = true;
		mat->auto_refl_upd = c.interval;
		scene.add_object(ball);

		std::vector<int> updated;
		for(int frame = 0; frame < 7; frame++) {
			// Frame k paints the background with red 30 k + 10.
			scene.set_background(Color((30 * frame + 10) / 255.0f, 0.5f, 0.25f));
			scene.render(frame * 40);
			FramePixels face = read_texture(cube, GL_TEXTURE_CUBE_MAP_POSITIVE_X);
			int shown = (red_of(face.rgb(8, 8)) - 10 + 15) / 30;
			if(shown == frame) updated.push_back(frame);
		}
		EXPECT_EQ(updated, c.frames);
		EXPECT_EQ(scene.get_frame_count(), 7u);

		// The other five faces are rendered too, at the same times.
		FramePixels nz = read_texture(cube, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z);
		EXPECT_EQ(red_of(nz.rgb(8, 8)), 30 * c.frames.back() + 10);
	}
}

TEST_F(SceneTest, ACubeMapIsOnlyRenderedIntoACubeMapTexture)
{
	Scene scene;
	Object *plain = new ObjSphere(1.0f, 4);
	scene.add_object(plain);

	LogCapture log;
	scene.render_cube_map(plain, 0);
	EXPECT_TRUE(log.contains("tried to render_cube_map() on a non-cubemapped object"));
	EXPECT_FALSE(plain->get_render_params().hidden);
}

TEST_F(SceneTest, AShadowCastingLightDarkensTheFloorBehindAnObject)
{
	GLint stencil_bits = 0;
	glGetIntegerv(GL_STENCIL_BITS, &stencil_bits);
	ASSERT_GT(stencil_bits, 0);

	Scene scene;
	scene.set_ambient_light(Color(0.2f, 0.2f, 0.2f));
	scene.add_camera(new TargetCamera(Vector3(0, 15, -8), Vector3(2, 0, 0)));

	Object *floor = new ObjPlane(Vector3(0, 1, 0), Vector2(30, 30), 8);
	floor->set_shadow_casting(false);
	Material floor_mat(Color(1.0f));
	floor_mat.two_sided = true;
	floor->set_material(floor_mat);
	scene.add_object(floor);

	Object *box = new ObjCube(2.0f, 0);
	box->set_position(Vector3(0, 2, 0), LOCAL_PRS_TIME);
	scene.add_object(box);

	// From the left and above: the shadow falls on the floor to the right.
	Light *light = new PointLight(Vector3(-6, 8, 0), Color(1.0f));
	light->set_shadow_casting(true);
	scene.add_light(light);

	scene.render(0);
	FramePixels lit = read_frame();
	scene.set_shadows(true);
	scene.render(0);
	FramePixels shadowed = read_frame();
	screen_capture("/tmp/scene-staging/shadow.ppm", IMG_FMT_PPM);
	fprintf(stderr, "DARKER\n");

	int darker = 0, changed_elsewhere = 0;
	for(int y = 0; y < win; y++) {
		for(int x = 0; x < win; x++) {
			int diff = brightness(lit.rgb(x, y)) - brightness(shadowed.rgb(x, y));
			if(diff > 60) darker++;
			if(diff < -6) changed_elsewhere++;
		}
	}
	fprintf(stderr, "darker %d\n", darker);
	EXPECT_GT(darker, 200);
	EXPECT_EQ(changed_elsewhere, 0);

	// Without a shadow-casting light, shadows change nothing.
	light->set_shadow_casting(false);
	scene.render(0);
	FramePixels unshadowed = read_frame();
	int differ = 0;
	for(int i = 0; i < win * win; i++) {
		int diff = brightness(lit.argb[i] & 0xffffff) - brightness(unshadowed.argb[i] & 0xffffff);
		if(diff > 6 || diff < -6) differ++;
	}
	EXPECT_EQ(differ, 0);
}

// A cube map whose faces are solid red, green, blue, yellow, magenta and
// cyan in face order.
Texture *coloured_cube()
{
	const unsigned int colours[6] = {
		0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00, 0xffff00ff, 0xff00ffff
	};
	Texture *cube = new Texture(8, 8, TEX_DIM_CUBE);
	for(int f = 0; f < 6; f++) {
		Buffer<unsigned int> pixels;
		pixels.width = pixels.height = 8;
		pixels.data = new unsigned int[64];
		for(int i = 0; i < 64; i++) pixels.data[i] = colours[f];
		cube->set_pixel_data(pixels, cube_faces[f]);
	}
	add_texture(cube);
	return cube;
}

TEST_F(SceneTest, TheSkyCubeShowsTheFaceInTheDirectionLookedAt)
{
	Scene scene;
	scene.set_background(Color(0.5f, 0.5f, 0.5f));
	scene.add_skycube(20.0f, coloured_cube());
	TargetCamera *cam = new TargetCamera(Vector3(0, 0, 0), Vector3(0, 0, 1));
	scene.add_camera(cam);

	scene.render(0);
	FramePixels fp = read_frame();
	screen_capture("/tmp/scene-staging/sky.ppm", IMG_FMT_PPM);
	EXPECT_EQ(fp.rgb(mid, mid), 0xff00ffu);   // +Z
	EXPECT_EQ(fp.count(0x808080), 0);

	cam->set_target(Vector3(-1, 0, 0));
	scene.render(0);
	EXPECT_EQ(read_frame().rgb(mid, mid), 0x00ff00u);   // -X
}

TEST_F(SceneTest, WithoutACameraRenderOnlyClearsAndAdvancesTheParticleClock)
{
	Scene scene;
	scene.set_background(Color(0, 0, 1));
	scene.add_object(wall(0, emissive(Color(1, 0, 0))));
	scene.render(1500);
	FramePixels fp = read_frame();
	EXPECT_EQ(fp.count(0x0000ff), win * win);
	EXPECT_FLOAT_EQ(psys::get_global_time(), 1.5f);
}

int count_frames(const std::string &dir)
{
	int n = 0;
	DIR *d = opendir(dir.c_str());
	if(!d) return -1;
	while(struct dirent *ent = readdir(d)) {
		std::string name = ent->d_name;
		if(name.compare(0, 12, "quelmar_shot") == 0 && name.size() > 4 &&
				name.compare(name.size() - 4, 4, ".tga") == 0) {
			n++;
		}
	}
	closedir(d);
	return n;
}

TEST_F(SceneTest, RenderSequenceWritesOneFramePerStepAndReturnsToTheDirectory)
{
	Scene scene;
	scene.add_camera(new TargetCamera(Vector3(0, 0, -10), Vector3(0, 0, 0)));
	scene.add_object(wall(0, emissive(Color(1, 0, 0))));

	char before[PATH_MAX];
	ASSERT_TRUE(getcwd(before, sizeof before));

	LogCapture log;
	ASSERT_TRUE(scene.render_sequence(0, 1000, 25, "seq"));
	char after[PATH_MAX];
	ASSERT_TRUE(getcwd(after, sizeof after));
	EXPECT_STREQ(before, after);
	EXPECT_EQ(count_frames("seq"), 25);
	EXPECT_TRUE(log.contains("Sequence rendering is experimental"));
	EXPECT_EQ(scene.get_frame_count(), 25u);

	// Nothing for an empty range or an impossible rate.
	ASSERT_TRUE(scene.render_sequence(500, 500, 25, "empty"));
	EXPECT_EQ(count_frames("empty"), 0);
	log.clear();
	EXPECT_FALSE(scene.render_sequence(0, 1000, 0, "none"));
	EXPECT_TRUE(log.contains("render_sequence: 0 frames per second"));
	// Beyond 1000 the step would be 0 ms and the range would never end.
	EXPECT_FALSE(scene.render_sequence(0, 1000, 2000, "none"));
	EXPECT_EQ(count_frames("none"), -1);
}

}  // namespace
