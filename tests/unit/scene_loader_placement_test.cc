// Where the 3DS loader puts objects: 3DS mesh points are stored in world
// space, already carrying the node's placement at frame 0, so at frame 0
// every object's vertices, placed by its node and the node's parents, must
// land on the points the file stores. Checked on small files with scaled,
// rotated, pivoted, animated and parented nodes (a camera among the
// parents), and on every .3ds file of the folder named by the environment
// variable QUELMAR_3DS_DIR when it is set (files made by other tools).
#include <dirent.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <strings.h>

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "file_3ds.h"
#include "quelmar/object.h"
#include "quelmar/render_state.h"
#include "quelmar/scene.h"
#include "quelmar/scene_loader.h"

namespace {

// Every object's vertices at the given time against the file's points,
// converted to the engine's axes; the number of meshes checked goes to
// checked.
void expect_placed_as_stored(const std::string &path, int *checked)
{
	SCOPED_TRACE(path);
	*checked = 0;
	Lib3dsFile *file = lib3ds_file_load(path.c_str());
	ASSERT_TRUE(file);
	std::unique_ptr<Scene> scene(load_scene(path.c_str()));
	ASSERT_TRUE(scene);

	for(Lib3dsMesh *mesh = file->meshes; mesh; mesh = mesh->next) {
		if(!mesh->faces) continue;  // a curve, not an object
		SCOPED_TRACE(mesh->name);
		Object *obj = scene->get_object(mesh->name);
		ASSERT_TRUE(obj);
		ASSERT_EQ(obj->get_vertex_count(), mesh->points);
		Matrix4x4 world = obj->get_prs(0).get_xform_matrix();
		const Vertex *verts = obj->get_vertex_data();
		for(unsigned i = 0; i < mesh->points; i++) {
			const float *p = mesh->pointL[i].pos;
			Vector3 expect(p[0], p[2], p[1]);
			Vector3 got = verts[i].pos.transformed(world);
			float tol = 1e-3f * (1.0f + expect.length());
			ASSERT_LE((got - expect).length(), tol) << "point " << i << ": ("
				<< got.x << ", " << got.y << ", " << got.z << ") is not ("
				<< expect.x << ", " << expect.y << ", " << expect.z << ")";
		}
		++*checked;
	}
	lib3ds_file_free(file);
}

const std::vector<Xyz> box_points = {
	{4, 5, 6}, {7, 5, 6}, {7, 9, 6}, {4, 9, 6}, {4, 5, 8}, {7, 5, 8}, {7, 9, 8}, {4, 9, 8},
};
const std::vector<Face3> box_faces = {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}};

struct Fixture {
	const char *name;
	std::function<void(File3ds &)> build;
};

const Fixture fixtures[] = {
	{"scaled, rotated and pivoted node", [](File3ds &f) {
		f.add_mesh("box", box_points, box_faces);
		Lib3dsNode *n = f.add_object_node("box");
		File3ds::pos_key(&n->data.object.pos_track, 0, {10, 20, 30});
		File3ds::rot_key(&n->data.object.rot_track, 0, {0.3f, 0.2f, 1}, 0.7f);
		File3ds::scl_key(&n->data.object.scl_track, 0, {2, 0.5f, 3});
		n->data.object.pivot[0] = 1;
		n->data.object.pivot[1] = -2;
		n->data.object.pivot[2] = 0.5f;
	}},
	{"animated node with a key at frame 0", [](File3ds &f) {
		f.add_mesh("box", box_points, box_faces);
		Lib3dsNode *n = f.add_object_node("box");
		File3ds::pos_key(&n->data.object.pos_track, 0, {1, 2, 3});
		File3ds::pos_key(&n->data.object.pos_track, 30, {5, 2, 3});
		File3ds::scl_key(&n->data.object.scl_track, 0, {0.5f, 0.5f, 0.5f});
		File3ds::scl_key(&n->data.object.scl_track, 30, {1, 1, 1});
		File3ds::rot_key(&n->data.object.rot_track, 0, {0, 0, 1}, 0.4f);
	}},
	{"scaled parent and its child", [](File3ds &f) {
		f.add_mesh("body", box_points, box_faces);
		f.add_mesh("arm", {{1, 1, 1}, {2, 1, 1}, {2, 3, 1}}, {{0, 1, 2}});
		Lib3dsNode *body = f.add_object_node("body");
		File3ds::pos_key(&body->data.object.pos_track, 0, {5, 0, 0});
		File3ds::rot_key(&body->data.object.rot_track, 0, {0, 0, 1}, 1.0f);
		File3ds::scl_key(&body->data.object.scl_track, 0, {2, 2, 2});
		Lib3dsNode *arm = f.add_object_node("arm", f.id_of(body));
		File3ds::pos_key(&arm->data.object.pos_track, 0, {1, 1, 0});
		File3ds::scl_key(&arm->data.object.scl_track, 0, {0.5f, 0.5f, 0.5f});
	}},
	{"mesh under an animated camera", [](File3ds &f) {
		f.add_camera("cam", {0, -10, 5}, {0, 0, 0}, 45);
		Lib3dsNode *cam = f.add_camera_node("cam");
		File3ds::pos_key(&cam->data.camera.pos_track, 0, {0, -10, 5});
		File3ds::pos_key(&cam->data.camera.pos_track, 30, {3, -10, 5});
		f.add_mesh("box", box_points, box_faces);
		Lib3dsNode *box = f.add_object_node("box", f.id_of(cam));
		File3ds::pos_key(&box->data.object.pos_track, 0, {1, 2, 3});
	}},
};

class ScenePlacementTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		saved_max_lights = quelmar_state::sys_caps.max_lights;
		quelmar_state::sys_caps.max_lights = 8;
		set_scene_data_path(0);
	}
	void TearDown() override { quelmar_state::sys_caps.max_lights = saved_max_lights; }

	TempDir dir;
	int saved_max_lights;
};

TEST_F(ScenePlacementTest, AtFrameZeroVerticesLandOnTheStoredPoints)
{
	for(const Fixture &fx : fixtures) {
		SCOPED_TRACE(fx.name);
		File3ds f;
		fx.build(f);
		std::string path = f.save(dir.path(), "placed.3ds");
		ASSERT_FALSE(path.empty());
		int checked;
		expect_placed_as_stored(path, &checked);
		EXPECT_GE(checked, 1);
	}
}

TEST_F(ScenePlacementTest, KeyframesAndParentsMoveThePlacedPoints)
{
	// An object scaled from 0.5 at frame 0 to 1 at frame 30 doubles its
	// size about its node's position; one under a camera that moves 3
	// along x moves with it. The 3DS x axis stays the engine's x axis.
	File3ds f;
	f.add_mesh("grow", {{1, 0, 0}, {3, 0, 0}, {1, 2, 0}}, {{0, 1, 2}});
	Lib3dsNode *grow = f.add_object_node("grow");
	File3ds::pos_key(&grow->data.object.pos_track, 0, {1, 0, 0});
	File3ds::scl_key(&grow->data.object.scl_track, 0, {0.5f, 0.5f, 0.5f});
	File3ds::scl_key(&grow->data.object.scl_track, 30, {1, 1, 1});
	fixtures[3].build(f);
	std::string path = f.save(dir.path(), "moving.3ds");
	std::unique_ptr<Scene> scene(load_scene(path.c_str()));
	ASSERT_TRUE(scene);

	Object *obj = scene->get_object("grow");
	ASSERT_TRUE(obj);
	Vector3 far = obj->get_vertex_data()[1].pos.transformed(obj->get_prs(1000).get_xform_matrix());
	EXPECT_NEAR(far.x, 5.0f, 1e-3f);

	Object *box = scene->get_object("box");
	ASSERT_TRUE(box);
	Vector3 at0 = box->get_vertex_data()[0].pos.transformed(box->get_prs(0).get_xform_matrix());
	Vector3 at1 = box->get_vertex_data()[0].pos.transformed(box->get_prs(1000).get_xform_matrix());
	EXPECT_NEAR(at1.x - at0.x, 3.0f, 1e-3f);
	EXPECT_NEAR(at1.y - at0.y, 0.0f, 1e-3f);
	EXPECT_NEAR(at1.z - at0.z, 0.0f, 1e-3f);
}

TEST_F(ScenePlacementTest, FilesOfTheFolderNamedByQuelmar3dsDir)
{
	const char *folder = getenv("QUELMAR_3DS_DIR");
	if(!folder) GTEST_SKIP() << "QUELMAR_3DS_DIR is not set";
	DIR *d = opendir(folder);
	ASSERT_TRUE(d) << folder;
	int files = 0;
	while(struct dirent *ent = readdir(d)) {
		std::string name = ent->d_name;
		if(name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".3ds") != 0) continue;
		std::string path = std::string(folder) + "/" + name;
		Lib3dsFile *probe = lib3ds_file_load(path.c_str());
		if(!probe) continue;  // lib3ds cannot read it: the loader's error test covers that
		lib3ds_file_free(probe);
		int checked;
		expect_placed_as_stored(path, &checked);
		printf("%s: %d meshes placed as stored\n", name.c_str(), checked);
		files++;
	}
	closedir(d);
	EXPECT_GT(files, 0);
}

}  // namespace
