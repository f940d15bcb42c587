// The 3DS loader where it needs textures: material texture slots through
// the data directory, automatic reflection cube maps, and the show's own
// scenes with the names the parts look up in them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "file_3ds.h"
#include "gl_scratch.h"
#include "image/image.h"
#include "log_capture.h"
#include "quelmar/camera.h"
#include "quelmar/object.h"
#include "quelmar/scene.h"
#include "quelmar/scene_loader.h"
#include "quelmar/texman.h"
#include "quelmar/texture.h"

namespace {

// One 64 by 64 scratch context serves every test of the suite. It is opened before the first test
// and closed after the last.
class SceneLoaderGlTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() { ASSERT_TRUE(open_gl_scratch(64, 64)); }
	static void TearDownTestSuite()
	{
		// Two of the tests point the data path at their own directories, so it is cleared before
		// the context goes.
		set_scene_data_path(0);
		close_gl_scratch();
	}
};

// A single triangle in the y = 0 plane; the face indexes these three points.
const std::vector<Xyz> tri_points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
const std::vector<Face3> one_face = {{0, 1, 2}};

// Fills a 4 by 4 image with one ARGB colour and saves it as TGA. A failed save ends only this
// helper, not the calling test.
void write_image(const std::string &fname, unsigned int argb)
{
	std::vector<unsigned int> pixels(4 * 4, argb);
	ASSERT_EQ(save_image(fname.c_str(), pixels.data(), 4, 4, IMG_FMT_TGA), 0) << fname;
}

// snprintf cuts a long name to fit the fixed field and always ends it with a terminator.
void set_map(Lib3dsTextureMap *map, const char *name, float percent = 1.0f)
{
	snprintf(map->name, sizeof map->name, "%s", name);
	map->percent = percent;
}

// One mesh and node named after each material, so that the material can
// be found again on its object.
void add_user(File3ds *f, const char *material)
{
	f->add_mesh(material, tri_points, one_face, material);
	f->add_object_node(material);
}

TEST_F(SceneLoaderGlTest, TextureSlotsAreFilledThroughTheDataDirectory)
{
	TempDir dir;
	write_image(dir.file("wood.tga"), 0xff804020);
	write_image(dir.file("detail.tga"), 0xff808080);
	write_image(dir.file("refl.tga"), 0xff2040ff);
	// Each file gets its own colour, so no two can be mistaken for one another.
	write_image(dir.file("Glow.TGA"), 0xffffff00);  // named in other capitals below
	write_image(dir.file("bumps.tga"), 0xff8080ff);
	set_scene_data_path(dir.path().c_str());

	File3ds f;
	Lib3dsMaterial *m = f.add_material("textured");
	// The base map is named with a drive, a directory and other capitals, yet wood.tga from the
	// data directory is expected in its slot. Only the file name is matched, and without regard to
	// case.
	set_map(&m->texture1_map, "C:\\MAPS\\WOOD.TGA");
	set_map(&m->texture2_map, "Detail.tga");
	set_map(&m->reflection_map, "REFL.TGA", 0.6f);
	set_map(&m->self_illum_map, "glow.tga");
	set_map(&m->bump_map, "bumps.tga");
	add_user(&f, "textured");
	// A texture file that does not exist still leaves a loadable scene, with a warning and an
	// empty material.
	Lib3dsMaterial *missing = f.add_material("missing");
	set_map(&missing->texture1_map, "nowhere.tga");
	add_user(&f, "missing");
	std::string path = f.save(dir.path(), "tex.3ds");

	LogCapture log;
	Scene *scene = load_scene(path.c_str());
	ASSERT_TRUE(scene);
	// The warning names the file and why it did not load.
	EXPECT_TRUE(log.contains("could not load texture " + dir.path() +
			"/nowhere.tga: could not open file (No such file or directory)")) << log.joined();
	const Material *mat = scene->get_object("textured")->get_material_ptr();
	const std::string base = dir.path() + "/";
	// Comparing against find_texture means each map must be registered under the data directory
	// path with its spelling on disk. The check after it rules out both sides being null.
	EXPECT_EQ(mat->get_texture(TEXSLOT_BASE), find_texture((base + "wood.tga").c_str()));
	EXPECT_TRUE(mat->get_texture(TEXSLOT_BASE));
	EXPECT_EQ(mat->get_texture(TEXSLOT_DETAIL), find_texture((base + "detail.tga").c_str()));
	EXPECT_EQ(mat->get_texture(TEXSLOT_ENV), find_texture((base + "refl.tga").c_str()));
	// The reflection map's percent, 0.6, becomes the environment intensity.
	EXPECT_NEAR(mat->env_intensity, 0.6f, 0.01f);
	EXPECT_EQ(mat->get_texture(TEXSLOT_SELF_ILLUM), find_texture((base + "Glow.TGA").c_str()));
	EXPECT_TRUE(mat->get_texture(TEXSLOT_SELF_ILLUM));
	// Loaded, but not something the bump slot can use.
	EXPECT_TRUE(find_texture((base + "bumps.tga").c_str()));
	EXPECT_EQ(mat->get_texture(TEXSLOT_BUMP), nullptr);

	const Material *none = scene->get_object("missing")->get_material_ptr();
	EXPECT_EQ(none->name, "missing");
	EXPECT_EQ(none->get_texture(TEXSLOT_BASE), nullptr);
	EXPECT_EQ(none->get_texture_count(), 0);
	delete scene;
}

TEST_F(SceneLoaderGlTest, AutomaticReflectionsGetACubeMapAndAnUpdateInterval)
{
	struct Case {
		const char *name;
		int flags;
		int size;
		int frame_step;
		bool has_cube;
		int upd;
	};
	// A non-power-of-two size such as 100 still gets a cube, with a warning. Size 0 or no
	// USE_REFL_MAP flag gives none. First-frame-only, flat mirror and a step of 1000 all expect
	// interval 0; otherwise the step is the interval, for example 64 pixels every 3 frames.
	const Case cases[] = {
		{"every3", LIB3DS_USE_REFL_MAP, 64, 3, true, 3},
		{"odd", LIB3DS_USE_REFL_MAP, 100, 1, true, 1},
		{"first", LIB3DS_USE_REFL_MAP | LIB3DS_READ_FIRST_FRAME_ONLY, 32, 5, true, 0},
		{"mirror", LIB3DS_USE_REFL_MAP | LIB3DS_FLAT_MIRROR, 32, 5, true, 0},
		{"once", LIB3DS_USE_REFL_MAP, 32, 1000, true, 0},
		{"off", LIB3DS_READ_FIRST_FRAME_ONLY, 32, 2, false, 1},
		{"zero", LIB3DS_USE_REFL_MAP, 0, 2, false, 1},
	};

	// lib3ds writes no automatic reflection records, so the file is
	// converted as lib3ds hands it over after reading.
	File3ds f;
	for(const Case &c : cases) {
		Lib3dsMaterial *m = f.add_material(c.name);
		m->autorefl_map.flags = c.flags;
		m->autorefl_map.size = c.size;
		m->autorefl_map.frame_step = c.frame_step;
		m->autorefl_map.level = LIB3DS_ANTI_ALIAS_NONE;
		m->reflection_map.percent = 0.75f;
		add_user(&f, c.name);
	}
	// Evaluates the nodes at frame 0 so the file is in its after-read state before conversion.
	lib3ds_file_eval(f.get(), 0);

	LogCapture log;
	Scene scene;
	// The file name is used only in messages; the "refl.3ds:" prefix is checked below.
	load_objects(f.get(), &scene, "refl.3ds");
	for(const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const Material *mat = scene.get_object(c.name)->get_material_ptr();
		Texture *cube = mat->get_texture(TEXSLOT_ENV);
		ASSERT_EQ(cube != nullptr, c.has_cube);
		EXPECT_EQ(mat->auto_refl_upd, c.upd);
		// auto_refl is expected even where no cube map was made.
		EXPECT_TRUE(mat->auto_refl);
		// Size and intensity mean something only where a cube exists.
		if(!cube) continue;
		EXPECT_EQ(cube->get_type(), TEX_DIM_CUBE);
		EXPECT_EQ(cube->buffer.width, c.size);
		EXPECT_EQ(cube->buffer.height, c.size);
		EXPECT_NEAR(mat->env_intensity, 0.75f, 0.01f);
	}
	EXPECT_TRUE(log.contains("Material \"odd\" specifies a non power of 2 cube map and won't render correctly!"));
	EXPECT_FALSE(log.contains("Material \"every3\" specifies"));
	EXPECT_TRUE(log.contains("refl.3ds: material \"zero\": automatic reflection map of 0 pixels"))
		<< log.joined();
}

TEST_F(SceneLoaderGlTest, TheShowsScenesLoadWithTheNamesThePartsLookUp)
{
	struct Case {
		const char *file;
		std::vector<const char*> objects;
		const char *material;  // carried by some object, or null
		bool camera;
	};
	// A null material skips the material search, and a false camera skips the camera check.
	const Case cases[] = {
		{"cube-traj.3ds", {"Sphere01", "Sphere02", "Sphere03", "Sphere04", "Box01"}, 0, true},
		{"6plat.3ds", {"Sphere01"}, "01 - Default", true},
		{"flygreets.3ds", {"Sphere01"}, "03 - Default", true},
		{"designs.3ds", {"des_sq", "des_sp", "des_fl"}, 0, false},
	};

	// The show's scenes name their textures relative to its image directory.
	set_scene_data_path(SHOW_DIR "/data/img");
	for(const Case &c : cases) {
		SCOPED_TRACE(c.file);
		// A fresh capture for each file keeps the warning and error counts per scene.
		LogCapture log;
		std::string path = std::string(SHOW_DIR) + "/data/geom/" + c.file;
		Scene *scene = load_scene(path.c_str());
		ASSERT_TRUE(scene);
		for(const char *name : c.objects) {
			Object *obj = scene->get_object(name);
			ASSERT_TRUE(obj) << name;
			EXPECT_GT(obj->get_triangle_count(), 0u) << name;
		}
		if(c.material) {
			bool found = false;
			// Any object may carry the material, so every object is searched.
			for(Object *obj : *scene->get_object_list()) {
				if(obj->get_material_ptr()->name == c.material) found = true;
			}
			EXPECT_TRUE(found) << c.material;
		}
		if(c.camera) {
			EXPECT_TRUE(scene->get_active_camera());
		}
		EXPECT_GT(scene->get_poly_count(), 0u);
		// The show's files are whole: nothing to repair.
		EXPECT_EQ(log.count("W: "), 0) << log.joined();
		EXPECT_EQ(log.count("E: "), 0) << log.joined();
		// load_scene hands back a scene the caller owns, so it is deleted before the next file.
		delete scene;
	}
}

}  // namespace
