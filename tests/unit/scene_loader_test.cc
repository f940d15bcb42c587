// The 3DS loader on small files written with lib3ds: coordinate and
// winding conversion, placement, keyframes, materials, lights, cameras,
// the node hierarchy, faceless meshes as curves, the texture path, and
// files that lib3ds cannot read or hands over broken. Nothing here names a
// texture, so no GL context is needed.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "file_3ds.h"
#include "gfx/curves.h"
#include "log_capture.h"
#include "math/constants.h"
#include "quelmar/camera.h"
#include "quelmar/light.h"
#include "quelmar/object.h"
#include "quelmar/render_state.h"
#include "quelmar/scene.h"
#include "quelmar/scene_loader.h"

namespace {

::testing::AssertionResult near3(const Vector3 &a, const Vector3 &b, float tol = 1e-4f)
{
	// Each axis is checked on its own against an absolute tolerance, so a point off by 1e-4 on all
	// three axes still passes even though its distance is larger.
	if(fabsf(a.x - b.x) <= tol && fabsf(a.y - b.y) <= tol && fabsf(a.z - b.z) <= tol) {
		return ::testing::AssertionSuccess();
	}
	// The failure message prints both vectors, so a failed EXPECT_TRUE shows what was got and what
	// was wanted.
	return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z
		<< ") is not (" << b.x << ", " << b.y << ", " << b.z << ")";
}

::testing::AssertionResult near_color(const Color &a, const Color &b, float tol = 1e-4f)
{
	// All four channels are compared, alpha included, so a colour whose alpha differs fails even
	// when its red, green and blue match.
	if(fabsf(a.r - b.r) <= tol && fabsf(a.g - b.g) <= tol && fabsf(a.b - b.b) <= tol &&
			fabsf(a.a - b.a) <= tol) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "(" << a.r << ", " << a.g << ", " << a.b << ", "
		<< a.a << ") is not (" << b.r << ", " << b.g << ", " << b.b << ", " << b.a << ")";
}

// Every coordinate differs, so a y and z swap is visible. The last z is 10 rather than 9, which
// keeps the three points off one line, so the face has a usable normal.
const std::vector<Xyz> tri_points = {{1, 2, 3}, {4, 5, 6}, {7, 8, 10}};
// A single triangle over the three points of tri_points, in their stored order.
const std::vector<Face3> one_face = {{0, 1, 2}};

class SceneLoaderTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The light table is as large as the GL implementation allows; there
		// is none here, so give it OpenGL's minimum.
		saved_max_lights = quelmar_state::sys_caps.max_lights;
		quelmar_state::sys_caps.max_lights = 8;
		// Clears any data directory a previous test left behind. The texture path tests set their
		// own, and this keeps tex_path results from depending on test order.
		set_scene_data_path(0);
	}
	// Restores the real value for other suites; LightsPastTheTableAreDroppedWithAWarning lowers it
	// to 2 inside its own body.
	void TearDown() override { quelmar_state::sys_caps.max_lights = saved_max_lights; }

	// Saves the file and loads it as a scene.
	std::unique_ptr<Scene> load(File3ds &f, const char *name = "t.3ds")
	{
		// The path is kept in a member because the loader's warnings begin with it, and tests
		// match whole messages as path + ": ...".
		path = f.save(dir.path(), name);
		// EXPECT rather than ASSERT, because gtest's ASSERT cannot return from a function that
		// returns a value; loading is still tried and then fails.
		EXPECT_FALSE(path.empty());
		// The caller owns the scene; load_scene returns null on failure, which the tests check
		// with ASSERT_TRUE.
		return std::unique_ptr<Scene>(load_scene(path.c_str()));
	}

	TempDir dir;
	std::string path;
	int saved_max_lights;
};

TEST_F(SceneLoaderTest, PointsSwapYAndZAndFacesReverseTheirCorners)
{
	File3ds f;
	Lib3dsMesh *mesh = f.add_mesh("tri", tri_points, one_face);
	// One texel per point, so no repair of a short list is needed here.
	lib3ds_mesh_new_texel_list(mesh, 3);
	for(int i = 0; i < 3; i++) {
		// u runs 0, 0.25, 0.5 and v runs 1, 0.75, 0.5, so a mix-up between corners would show.
		mesh->texelL[i][0] = 0.25f * i;
		mesh->texelL[i][1] = 1.0f - 0.25f * i;
	}
	// A non-default smoothing group, checked below to carry over to the triangle.
	mesh->faceL[0].smoothing = 5;
	// A node with no keys. Without a node the loader warns and leaves the points untransformed, as
	// ShortTextureListsAndMissingNodesAreRepaired shows.
	f.add_object_node("tri");

	std::unique_ptr<Scene> scene = load(f);
	ASSERT_TRUE(scene);
	Object *obj = scene->get_object("tri");
	ASSERT_TRUE(obj);
	ASSERT_EQ(obj->get_vertex_count(), 3u);
	ASSERT_EQ(obj->get_triangle_count(), 1u);

	const Vertex *v = obj->get_vertex_data();
	// (1, 2, 3) becomes (1, 3, 2): x is kept and y and z trade places.
	EXPECT_TRUE(near3(v[0].pos, Vector3(1, 3, 2)));
	EXPECT_TRUE(near3(v[2].pos, Vector3(7, 10, 8)));
	// Both texture coordinate sets get the file's one set of texels, with w left at zero.
	for(int i = 0; i < 3; i++) {
		for(int set = 0; set < 2; set++) {
			EXPECT_FLOAT_EQ(v[i].tex[set].u, 0.25f * i);
			EXPECT_FLOAT_EQ(v[i].tex[set].v, 1.0f - 0.25f * i);
			EXPECT_FLOAT_EQ(v[i].tex[set].w, 0.0f);
		}
	}

	const Triangle &t = obj->get_triangle_data()[0];
	// Corners 0, 1, 2 come back as 0, 2, 1. Swapping two axes mirrors the mesh, and reversing the
	// winding keeps its faces pointing the same way.
	EXPECT_EQ(t.v[0], 0u);
	EXPECT_EQ(t.v[1], 2u);
	EXPECT_EQ(t.v[2], 1u);
	EXPECT_EQ(t.smoothing_group, 5u);

	// Normals are computed for the mesh, facing the way its new winding
	// says: all three corners share the face's normal.
	Vector3 n = v[0].normal;
	// The normal is normalized, so a zero or unnormalized normal would fail here.
	EXPECT_NEAR(n.length(), 1.0f, 1e-4f);
	EXPECT_TRUE(near3(v[1].normal, n));
	// The scene's polygon count is the number of triangles of its objects, here one.
	EXPECT_EQ(scene->get_poly_count(), 1u);
}

TEST_F(SceneLoaderTest, MeshPointsAreMadeRelativeToTheirNode)
{
	File3ds f;
	f.add_mesh("tri", {{11, 22, 33}, {12, 22, 33}, {11, 23, 33}}, one_face);
	Lib3dsNode *node = f.add_object_node("tri");
	File3ds::pos_key(&node->data.object.pos_track, 0, {10, 20, 30});
	File3ds::scl_key(&node->data.object.scl_track, 0, {2, 3, 4});
	node->data.object.pivot[0] = 1;
	node->data.object.pivot[1] = 2;
	node->data.object.pivot[2] = 3;

	std::unique_ptr<Scene> scene = load(f);
	ASSERT_TRUE(scene);
	Object *obj = scene->get_object("tri");
	// Traced per 3DS axis: (11-10)/2+1 = 1.5, (22-20)/3+2 = 2.667, (33-30)/4+3 = 3.75. Then y and
	// z swap, which gives (1.5, 3.75, 2.667).
	ASSERT_TRUE(obj);
	// The stored point (11, 33, 22) taken back through the node: less the
	// position, divided by the scale (the point already carries it), plus
	// the pivot.
	EXPECT_TRUE(near3(obj->get_vertex_data()[0].pos, Vector3(1.5f, 3.75f, 2.0f + 2.0f / 3.0f)));
	// The pivot (1, 2, 3) is swapped like any point.
	EXPECT_TRUE(near3(obj->get_pivot(), Vector3(1, 3, 2)));
	// Position minus pivot, so that the pivot lands on the node's position.
	EXPECT_TRUE(near3(obj->get_position(LOCAL_PRS_TIME), Vector3(9, 27, 18)));
	// The position works out to (10, 30, 20) - (1, 3, 2) = (9, 27, 18). The scale (2, 3, 4) has
	// its y and z swapped like a point.
	EXPECT_TRUE(near3(obj->get_scaling(LOCAL_PRS_TIME), Vector3(2, 4, 3)));
	// A single key animates nothing: no keyframes, the base placement stays.
	EXPECT_EQ(obj->get_key_count(), 0);
}

TEST_F(SceneLoaderTest, ObjectKeysBecomeKeyframesAtThirtyFramesASecond)
{
	File3ds f;
	f.add_mesh("tri", tri_points, one_face);
	Lib3dsNode *node = f.add_object_node("tri");
	Lib3dsObjectData *data = &node->data.object;
	// The position track has keys at frames 0, 1 and 15 and the scale track only at 15. Keyframes
	// are made at the union of these frames, which is three.
	File3ds::pos_key(&data->pos_track, 0, {0, 0, 0});
	File3ds::pos_key(&data->pos_track, 1, {1, 2, 3});
	File3ds::pos_key(&data->pos_track, 15, {4, 5, 6});
	File3ds::scl_key(&data->scl_track, 15, {1, 1, 2});

	std::unique_ptr<Scene> scene = load(f);
	ASSERT_TRUE(scene);
	Object *obj = scene->get_object("tri");
	ASSERT_TRUE(obj);
	ASSERT_EQ(obj->get_key_count(), 3);
	const std::vector<Keyframe> &keys = *obj->get_keyframes();
	EXPECT_EQ(keys[0].time, 0u);
	// Frame 1 at thirty frames a second is 33.3 ms, stored as 33; frame 15 is exactly 500 ms.
	EXPECT_EQ(keys[1].time, 33u);
	EXPECT_EQ(keys[2].time, 500u);
	EXPECT_TRUE(near3(keys[1].prs.position, Vector3(1, 3, 2)));
	EXPECT_TRUE(near3(keys[2].prs.position, Vector3(4, 6, 5)));
	// Scale (1, 1, 2) has its y and z swapped, like a position.
	EXPECT_TRUE(near3(keys[2].prs.scale, Vector3(1, 2, 1)));

	// The keyframes carry the whole transformation.
	EXPECT_TRUE(near3(obj->get_position(LOCAL_PRS_TIME), Vector3(0, 0, 0)));
	// Since the keyframes carry the placement, the base position and scale are left at the
	// identity.
	EXPECT_TRUE(near3(obj->get_scaling(LOCAL_PRS_TIME), Vector3(1, 1, 1)));
	EXPECT_TRUE(near3(obj->get_position(500), Vector3(4, 6, 5)));
}

// get_frames is called directly on node data that belongs to no file, so each node is freed here
// with lib3ds_node_free.
TEST(SceneLoaderFrames, EachKeyFrameIsListedOnceAndLoneKeysAnimateNothing)
{
	Lib3dsNode *node = lib3ds_node_new_object();
	Lib3dsObjectData *data = &node->data.object;
	File3ds::pos_key(&data->pos_track, 0, {0, 0, 0});
	// Frame 15 carries both a position key and a rotation key, and the list names it only once.
	File3ds::pos_key(&data->pos_track, 15, {0, 0, 0});
	File3ds::rot_key(&data->rot_track, 15, {0, 0, 1}, 0);
	File3ds::rot_key(&data->rot_track, 30, {0, 0, 1}, 1);
	// The scale track's one key, at frame -5, adds no frame to the list.
	File3ds::scl_key(&data->scl_track, -5, {1, 1, 1});
	EXPECT_EQ(get_frames(data), std::vector<int>({0, 15, 30}));
	lib3ds_node_free(node);

	node = lib3ds_node_new_camera();
	File3ds::pos_key(&node->data.camera.pos_track, 10, {0, 0, 0});
	// A camera with one position key has no frames at all.
	EXPECT_TRUE(get_frames(&node->data.camera).empty());
	File3ds::pos_key(&node->data.camera.pos_track, 20, {0, 0, 0});
	// A second key makes both frames count.
	EXPECT_EQ(get_frames(&node->data.camera), std::vector<int>({10, 20}));
	lib3ds_node_free(node);
}

TEST_F(SceneLoaderTest, MaterialsComeFromTheFirstFace)
{
	// power is the specular exponent each case expects for its shininess.
	struct Case {
		const char *name;
		float shininess;
		float transparency;
		int shading;
		bool use_wire;
		float power;
	};
	// The cases cover each lib3ds shading mode. Only LIB3DS_FLAT becomes SHADING_FLAT, and either
	// wire-frame shading or use_wire turns on the wireframe.
	const Case cases[] = {
		{"dull", 0.0f, 0.0f, LIB3DS_PHONG, false, 1.0f},
		{"half", 0.5f, 0.25f, LIB3DS_FLAT, false, 32.0f},
		{"shiny", 1.0f, 0.0f, LIB3DS_WIRE_FRAME, false, 128.0f},
		{"wired", 0.3f, 0.0f, LIB3DS_GOURAUD, true, 8.0f},
	};

	File3ds f;
	for(const Case &c : cases) {
		Lib3dsMaterial *m = f.add_material(c.name);
		m->ambient[0] = 0.1f; m->ambient[1] = 0.2f; m->ambient[2] = 0.3f; m->ambient[3] = 1.0f;
		m->diffuse[0] = 0.4f; m->diffuse[1] = 0.5f; m->diffuse[2] = 0.6f; m->diffuse[3] = 1.0f;
		m->specular[0] = 1.0f; m->specular[1] = 0.5f; m->specular[2] = 0.25f; m->specular[3] = 1.0f;
		// A strength of 0.5 halves the specular colour, from (1, 0.5, 0.25) to (0.5, 0.25, 0.125).
		m->shin_strength = 0.5f;
		m->shininess = c.shininess;
		m->transparency = c.transparency;
		m->shading = c.shading;
		m->use_wire = c.use_wire;
		// The last argument names the material the mesh's faces use. Each case's mesh and material
		// share the case name.
		f.add_mesh(c.name, tri_points, one_face, c.name);
		f.add_object_node(c.name);
	}
	// self_illum is the only field set on this material; it is checked below to give a white
	// emissive colour.
	Lib3dsMaterial *glow = f.add_material("glow");
	glow->self_illum = 1;
	f.add_mesh("glowing", tri_points, one_face, "glow");
	// A face naming a material that is not in the file gets a default material, with an empty name
	// and a white diffuse colour.
	f.add_mesh("unknown", tri_points, one_face, "no such material");

	std::unique_ptr<Scene> scene = load(f);
	ASSERT_TRUE(scene);
	for(const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Object *obj = scene->get_object(c.name);
		ASSERT_TRUE(obj);
		const Material *mat = obj->get_material_ptr();
		EXPECT_EQ(mat->name, c.name);
		// The file keeps colours as bytes, without alpha.
		const float tol = 1.0f / 255.0f;
		EXPECT_TRUE(near_color(mat->ambient_color, Color(0.1f, 0.2f, 0.3f, 1.0f), tol));
		EXPECT_TRUE(near_color(mat->diffuse_color, Color(0.4f, 0.5f, 0.6f, 1.0f), tol));
		// Specular scaled by the shininess strength.
		EXPECT_TRUE(near_color(mat->specular_color, Color(0.5f, 0.25f, 0.125f, 1.0f), tol));
		// Materials without self_illum have a black emissive colour.
		EXPECT_TRUE(near_color(mat->emissive_color, Color(0.0f, 0.0f, 0.0f, 1.0f)));
		EXPECT_NEAR(mat->specular_power, c.power, 1e-3f);
		// For example, "half" has transparency 0.25 and therefore alpha 0.75. That alpha is why it
		// sorts last below.
		EXPECT_FLOAT_EQ(mat->alpha, 1.0f - c.transparency);
		EXPECT_EQ(mat->wireframe, c.shading == LIB3DS_WIRE_FRAME || c.use_wire);
		EXPECT_EQ(mat->shading, c.shading == LIB3DS_FLAT ? SHADING_FLAT : SHADING_GOURAUD);
		EXPECT_EQ(mat->get_texture_count(), 0);
	}

	EXPECT_TRUE(near_color(scene->get_object("glowing")->get_material_ptr()->emissive_color,
			Color(1.0f)));
	// "glowing" and "unknown" get no nodes, but they are still found as objects.
	const Material *unknown = scene->get_object("unknown")->get_material_ptr();
	EXPECT_TRUE(unknown->name.empty());
	EXPECT_TRUE(near_color(unknown->diffuse_color, Color(1.0f)));

	// The transparent object is drawn after every opaque one.
	EXPECT_EQ(scene->get_object_list()->back(), scene->get_object("half"));
}

TEST_F(SceneLoaderTest, OmniLightsBecomePointLightsAndSpotsAreSkipped)
{
	File3ds f;
	// Stored at (1, 2, 3) in 3DS axes, so it is expected at (1, 3, 2).
	Lib3dsLight *omni = f.add_light("Omni01", {1, 2, 3});
	omni->color[0] = 1.0f;
	omni->color[1] = 0.5f;
	omni->color[2] = 0.25f;
	// The multiplier becomes the light's intensity, checked below, and does not scale its colour.
	omni->multiplier = 2.0f;
	// A spot light is skipped entirely, so the scene holds only the two omni lights.
	f.add_light("Spot01", {0, 0, 0})->spot_light = 1;

	f.add_light("Omni02", {5, 5, 5});
	// The keys (0, 0, 10) at frame 0 and (10, 0, 10) at frame 30 convert to (0, 10, 0) and (10,
	// 10, 0). The stored (5, 5, 5) is not what places it.
	Lib3dsNode *node = f.add_light_node("Omni02");
	File3ds::pos_key(&node->data.light.pos_track, 0, {0, 0, 10});
	File3ds::pos_key(&node->data.light.pos_track, 30, {10, 0, 10});

	std::unique_ptr<Scene> scene = load(f);
	ASSERT_TRUE(scene);
	EXPECT_EQ(scene->get_light_count(), 2);
	EXPECT_FALSE(scene->get_light("Spot01"));

	Light *light = scene->get_light("Omni01");
	ASSERT_TRUE(dynamic_cast<PointLight*>(light));
	EXPECT_TRUE(near3(light->get_position(LOCAL_PRS_TIME), Vector3(1, 3, 2)));
	// Diffuse and specular both take the file's single colour, with alpha 1.
	EXPECT_TRUE(near_color(light->get_color(LIGHTCOL_DIFFUSE), Color(1.0f, 0.5f, 0.25f, 1.0f)));
	EXPECT_TRUE(near_color(light->get_color(LIGHTCOL_SPECULAR), Color(1.0f, 0.5f, 0.25f, 1.0f)));
	EXPECT_FLOAT_EQ(light->get_intensity(), 2.0f);

	// The keyframes alone place an animated light.
	light = scene->get_light("Omni02");
	ASSERT_TRUE(light);
	EXPECT_EQ(light->get_key_count(), 2);
	EXPECT_TRUE(near3(light->get_position(LOCAL_PRS_TIME), Vector3(0, 0, 0)));
	// Frame 30 is 1000 ms, so this is the last key's converted position.
	EXPECT_TRUE(near3(light->get_position(1000), Vector3(10, 10, 0)));
}

TEST_F(SceneLoaderTest, LightsPastTheTableAreDroppedWithAWarning)
{
	// Set after SetUp and restored by TearDown. The lights have no nodes, so the first two in file
	// order fill the table.
	quelmar_state::sys_caps.max_lights = 2;
	File3ds f;
	f.add_light("L1", {0, 0, 0});
	f.add_light("L2", {0, 0, 0});
	f.add_light("L3", {0, 0, 0});

	LogCapture log;
	std::unique_ptr<Scene> scene = load(f);
	ASSERT_TRUE(scene);
	EXPECT_EQ(scene->get_light_count(), 2);
	// Only the light that did not fit is named in the warning.
	EXPECT_TRUE(log.contains(path + ": light \"L3\" left out"));
}

TEST_F(SceneLoaderTest, CamerasBecomeTargetCamerasAndTheFirstIsActive)
{
	File3ds f;
	// The first camera in the file becomes the scene's active camera.
	f.add_camera("Camera01", {1, 2, 3}, {4, 5, 6}, 60.0f);
	f.add_camera("Camera02", {0, 0, 0}, {0, 1, 0}, 45.0f);
	Lib3dsNode *node = f.add_camera_node("Camera02");
	File3ds::pos_key(&node->data.camera.pos_track, 0, {0, 0, 0});
	File3ds::pos_key(&node->data.camera.pos_track, 15, {0, 3, 0});

	std::unique_ptr<Scene> scene = load(f);
	ASSERT_TRUE(scene);
	TargetCamera *cam = dynamic_cast<TargetCamera*>(scene->get_camera("Camera01"));
	ASSERT_TRUE(cam);
	EXPECT_EQ(scene->get_active_camera(), cam);
	// Both the position (1, 2, 3) and the target (4, 5, 6) have their y and z swapped.
	EXPECT_TRUE(near3(cam->get_position(LOCAL_PRS_TIME), Vector3(1, 3, 2)));
	EXPECT_TRUE(near3(cam->get_target(LOCAL_PRS_TIME), Vector3(4, 6, 5)));
	// The horizontal angle in degrees becomes the vertical one in radians.
	EXPECT_NEAR(cam->get_fov(), (60.0f * pi / 180.0f) / cam->get_aspect(), 1e-5f);

	// Keys at frames 0 and 15; frame 15 is 500 ms and (0, 3, 0) converts to (0, 0, 3).
	Camera *animated = scene->get_camera("Camera02");
	ASSERT_TRUE(animated);
	EXPECT_EQ(animated->get_key_count(), 2);
	EXPECT_TRUE(near3(animated->get_position(LOCAL_PRS_TIME), Vector3(0, 0, 0)));
	EXPECT_TRUE(near3(animated->get_position(500), Vector3(0, 0, 3)));
}

TEST_F(SceneLoaderTest, NodeHierarchyLinksObjects)
{
	File3ds f;
	f.add_mesh("body", tri_points, one_face);
	f.add_mesh("arm", tri_points, one_face);
	f.add_mesh("hand", tri_points, one_face);
	Lib3dsNode *body = f.add_object_node("body");
	// id_of gives the node id that a child names as its parent.
	Lib3dsNode *arm = f.add_object_node("arm", f.id_of(body));
	f.add_object_node("hand", f.id_of(arm));

	std::unique_ptr<Scene> scene = load(f);
	ASSERT_TRUE(scene);
	Object *b = scene->get_object("body");
	Object *a = scene->get_object("arm");
	Object *h = scene->get_object("hand");
	ASSERT_TRUE(b && a && h);
	EXPECT_EQ(b->parent, nullptr);
	EXPECT_EQ(a->parent, b);
	EXPECT_EQ(h->parent, a);
	// Each parent lists exactly its direct child, and a grandchild is not listed on the
	// grandparent.
	EXPECT_EQ(b->children, std::vector<XFormNode*>({a}));
	EXPECT_EQ(a->children, std::vector<XFormNode*>({h}));
	EXPECT_TRUE(h->children.empty());
}

TEST_F(SceneLoaderTest, ParentLinksThatWouldMakeALoopAreRefused)
{
	// Objects are found by name before lights, so an object under a light
	// of another object's name hangs under that object: two such pairs
	// name each other.
	File3ds f;
	f.add_mesh("a", tri_points, one_face);
	f.add_mesh("b", tri_points, one_face);
	Lib3dsNode *light_b = f.add_light_node("b");
	// Object "a" names the node of light "b", which resolves to object "b"; object "b" in turn
	// resolves to object "a". That makes a two-link loop.
	f.add_object_node("a", f.id_of(light_b));
	Lib3dsNode *light_a = f.add_light_node("a");
	f.add_object_node("b", f.id_of(light_a));

	LogCapture log;
	std::unique_ptr<Scene> scene = load(f);
	ASSERT_TRUE(scene);
	Object *a = scene->get_object("a");
	Object *b = scene->get_object("b");
	ASSERT_TRUE(a && b);
	// At least one of the two links must be refused. The test does not fix which one.
	EXPECT_TRUE(a->parent == nullptr || b->parent == nullptr);
	EXPECT_TRUE(log.contains("would be its own ancestor")) << log.joined();
	// Called only to check that computing placements through whatever parent link remains returns.
	a->get_prs(0);
	b->get_prs(0);
}

TEST_F(SceneLoaderTest, AMeshWithoutFacesBecomesACatmullRomCurve)
{
	File3ds f;
	// Four points and no faces, so the loader makes a curve instead of an object.
	f.add_mesh("path", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}, {});
	Lib3dsNode *node = f.add_object_node("path");
	File3ds::pos_key(&node->data.object.pos_track, 0, {1, 1, 1});

	std::unique_ptr<Scene> scene = load(f);
	ASSERT_TRUE(scene);
	// A faceless mesh gives no object under its name, only a curve.
	EXPECT_FALSE(scene->get_object("path"));
	Curve *curve = scene->get_curve("path");
	ASSERT_TRUE(dynamic_cast<CatmullRomSpline*>(curve));
	ASSERT_EQ(curve->get_point_count(), 4);
	// Converted, made relative to the node, then placed at the node again.
	EXPECT_TRUE(near3(*curve->get_control_point(0), Vector3(0, 0, 0)));
	EXPECT_TRUE(near3(*curve->get_control_point(3), Vector3(1, 1, 1)));
	// The stored (1, 1, 0) comes back as (1, 0, 1), its y and z swapped; the node at (1, 1, 1)
	// leaves no net offset.
	EXPECT_TRUE(near3(*curve->get_control_point(2), Vector3(1, 0, 1)));
}

TEST_F(SceneLoaderTest, TexturePathKeepsTheLowercasedBaseNameOfAMissingFile)
{
	struct Case {
		const char *dir;
		const char *name;
		const char *expected;
	};
	// Backslash paths keep only their lowercased base name, while a forward-slash path keeps its
	// subdirectory. A trailing slash is not doubled, a null or empty directory gives the bare
	// name, and the directory keeps its own case.
	const Case cases[] = {
		{"data", "X:\\MAPS\\Wood.JPG", "data/wood.jpg"},
		{"data/", "X:\\MAPS\\Wood.JPG", "data/wood.jpg"},
		{"data", "Sky/Box.PNG", "data/sky/box.png"},
		{0, "C:\\Stone.TGA", "stone.tga"},
		{"", "Plain.jpg", "plain.jpg"},
		{"Data/Img", "X:\\TEX\\Sky.JPG", "Data/Img/sky.jpg"},
	};
	for(const Case &c : cases) {
		// None of these files exist, so each lowercased name is used as it is.
		set_scene_data_path(c.dir);
		const char *res = tex_path(c.name);
		ASSERT_TRUE(res) << c.name;
		EXPECT_STREQ(res, c.expected);
	}
	// A null or empty texture name gives null rather than a path.
	EXPECT_EQ(tex_path(0), nullptr);
	EXPECT_EQ(tex_path(""), nullptr);

	// The directory keeps at most 255 characters; the slash is added only
	// while it fits.
	set_scene_data_path(std::string(254, 'd').c_str());
	// 254 characters plus the slash make 255, and the name "a" is not appended either, so the
	// whole result stays within 255 characters.
	EXPECT_EQ(std::string(tex_path("a")), std::string(254, 'd') + "/");
	set_scene_data_path(std::string(300, 'd').c_str());
	// The 300-character directory is cut to 255, which leaves room for neither the slash nor the
	// name.
	EXPECT_EQ(std::string(tex_path("a")), std::string(255, 'd'));
}

TEST_F(SceneLoaderTest, TexturePathFindsFilesWhateverTheCaseOfTheirNames)
{
	// Sky and Wood exist in two cases each, so the test shows which spelling is chosen.
	const char *files[] = {"IMAGE1.jpg", "Sky.png", "sky.png", "Wood.JPG", "wood.jpg"};
	for(const char *name : files) {
		FILE *fp = fopen(dir.file(name).c_str(), "w");
		ASSERT_TRUE(fp);
		fclose(fp);
	}
	// The shell makes the Maps subdirectory and an empty file in it; the quotes keep a temporary
	// path with spaces in one piece.
	ASSERT_EQ(system(("mkdir -p '" + dir.path() + "/Maps' && touch '" + dir.path() +
			"/Maps/Stone.TGA'").c_str()), 0);

	struct Case {
		const char *name;
		const char *found;  // in the data directory
	} cases[] = {
		{"C:\\3DS\\IMAGE1.JPG", "IMAGE1.jpg"},  // named in other capitals
		{"image1.jpg", "IMAGE1.jpg"},
		{"Sky.png", "Sky.png"},                   // the exact name first
		{"SKY.PNG", "sky.png"},                   // then the lowercased one
		{"WOOD.jpg", "wood.jpg"},
		{"maps/stone.tga", "Maps/Stone.TGA"},     // every part of the path
		{"Missing.JPG", "missing.jpg"},           // not there: lowercased
	};
	// Every expected result is relative to this data directory; the last case names a file that
	// does not exist.
	set_scene_data_path(dir.path().c_str());
	for(const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Even a missing file gives a path (its lowercased name under the directory), so the
		// string is never built from a null here.
		EXPECT_EQ(std::string(tex_path(c.name)), dir.path() + "/" + c.found);
	}
}

TEST_F(SceneLoaderTest, AFileLib3dsCannotReadIsAnError)
{
	std::string fname = dir.file("not3ds.3ds");
	FILE *fp = fopen(fname.c_str(), "w");
	ASSERT_TRUE(fp);
	// A .3ds name with text content, so the file name alone does not make it readable.
	fputs("this is plain text, not a 3D Studio file\n", fp);
	fclose(fp);

	LogCapture log;
	EXPECT_EQ(load_scene(fname.c_str()), nullptr);
	EXPECT_TRUE(log.contains("load_scene: could not load " + fname)) << log.joined();
	log.clear();
	// A file that does not exist gives the same message as one that cannot be read.
	EXPECT_EQ(load_scene(dir.file("missing.3ds").c_str()), nullptr);
	EXPECT_TRUE(log.contains("load_scene: could not load "));
}

TEST_F(SceneLoaderTest, LoadMeshTakesANamedMeshOrFallsBackToPly)
{
	File3ds f;
	f.add_mesh("first", tri_points, one_face);
	// Four points and two faces. Point 2 at (0, 0, 1) is expected at (0, 1, 0), so load_mesh swaps
	// axes too.
	f.add_mesh("second", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {{0, 1, 2}, {1, 3, 2}});
	std::string fname = f.save(dir.path(), "meshes.3ds");

	std::unique_ptr<TriMesh> mesh(load_mesh(fname.c_str(), "second"));
	ASSERT_TRUE(mesh);
	EXPECT_EQ(mesh->get_vertex_array()->get_count(), 4u);
	EXPECT_EQ(mesh->get_triangle_array()->get_count(), 2u);
	EXPECT_TRUE(near3(mesh->get_vertex_array()->get_data()[2].pos, Vector3(0, 1, 0)));
	// A name that matches no mesh in the file gives null.
	EXPECT_EQ(load_mesh(fname.c_str(), "third"), nullptr);

	std::string ply = dir.file("quad.ply");
	FILE *fp = fopen(ply.c_str(), "w");
	ASSERT_TRUE(fp);
	fputs("ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
		"property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
		"0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", fp);
	fclose(fp);
	// A file that is not 3DS goes to the PLY reader even when a mesh name is given, and the name
	// is then ignored.
	mesh.reset(load_mesh(ply.c_str(), "anything"));
	ASSERT_TRUE(mesh);
	EXPECT_EQ(mesh->get_triangle_array()->get_count(), 1u);
	// Without a name even a 3DS file goes to the PLY reader, which refuses it.
	EXPECT_EQ(load_mesh(fname.c_str(), 0), nullptr);
}

TEST_F(SceneLoaderTest, FacesNamingMissingVerticesAreDroppedWithAWarning)
{
	File3ds f;
	// Faces 2 and 3 name points 7 and 9 of a three-point mesh, so only the first face is kept.
	f.add_mesh("bad", tri_points, {{0, 1, 2}, {0, 1, 7}, {9, 1, 2}});
	f.add_object_node("bad");

	LogCapture log;
	std::unique_ptr<Scene> scene = load(f, "bad.3ds");
	ASSERT_TRUE(scene);
	Object *obj = scene->get_object("bad");
	ASSERT_TRUE(obj);
	ASSERT_EQ(obj->get_triangle_count(), 1u);
	// The kept face {0, 1, 2} is reversed to 0, 2, 1.
	EXPECT_EQ(obj->get_triangle_data()[0].v[1], 2u);
	EXPECT_TRUE(log.contains(path + ": mesh \"bad\": 2 of 3 faces name vertices past its 3 points"))
		<< log.joined();
	EXPECT_EQ(scene->get_poly_count(), 1u);
}

TEST_F(SceneLoaderTest, ShortTextureListsAndMissingNodesAreRepaired)
{
	File3ds f;
	Lib3dsMesh *mesh = f.add_mesh("orphan", tri_points, one_face);
	// Two texels for three points: point 1 keeps (0.5, 0.75) and point 2 gets zeros.
	lib3ds_mesh_new_texel_list(mesh, 2);
	mesh->texelL[1][0] = 0.5f;
	mesh->texelL[1][1] = 0.75f;

	LogCapture log;
	std::unique_ptr<Scene> scene = load(f, "short.3ds");
	ASSERT_TRUE(scene);
	Object *obj = scene->get_object("orphan");
	ASSERT_TRUE(obj);
	const Vertex *v = obj->get_vertex_data();
	EXPECT_FLOAT_EQ(v[1].tex[0].v, 0.75f);
	EXPECT_FLOAT_EQ(v[2].tex[0].u, 0.0f);
	EXPECT_TRUE(log.contains(path + ": mesh \"orphan\" has 2 texture coordinates for 3 points"))
		<< log.joined();
	EXPECT_TRUE(log.contains(path + ": object \"orphan\" does not have a corresponding node!"));
	// Untransformed.
	EXPECT_TRUE(near3(v[0].pos, Vector3(1, 3, 2)));
	// Without a node the object also keeps a zero base position.
	EXPECT_TRUE(near3(obj->get_position(LOCAL_PRS_TIME), Vector3(0, 0, 0)));
}

TEST_F(SceneLoaderTest, RecordsHandedOverWithoutTheirListsCountAsEmpty)
{
	// Counts without lists, as lib3ds leaves a record whose allocation or
	// read failed part-way.
	File3ds f;
	Lib3dsMesh *no_points = f.add_mesh("no_points", tri_points, one_face);
	// The list is freed and its count put back, which leaves a mesh that claims points it does not
	// have.
	lib3ds_mesh_free_point_list(no_points);
	no_points->points = 3;
	Lib3dsMesh *no_faces = f.add_mesh("no_faces", tri_points, one_face);
	lib3ds_mesh_free_face_list(no_faces);
	no_faces->faces = 1;
	Lib3dsMesh *no_texels = f.add_mesh("no_texels", tri_points, one_face);
	// The texel count is set without any texel list ever being made.
	no_texels->texels = 3;

	LogCapture log;
	Scene scene;
	// load_objects is called on the lib3ds file directly; the name "broken.3ds" is used only to
	// prefix the warnings.
	load_objects(f.get(), &scene, "broken.3ds");

	Object *obj = scene.get_object("no_points");
	ASSERT_TRUE(obj);
	EXPECT_EQ(obj->get_vertex_count(), 0u);
	EXPECT_EQ(obj->get_triangle_count(), 0u);
	EXPECT_TRUE(log.contains("broken.3ds: mesh \"no_points\" has 3 points but no point list"))
		<< log.joined();

	// With no face list the mesh counts as faceless, so it becomes a curve over its three points.
	EXPECT_FALSE(scene.get_object("no_faces"));
	Curve *curve = scene.get_curve("no_faces");
	ASSERT_TRUE(curve);
	EXPECT_EQ(curve->get_point_count(), 3);
	EXPECT_TRUE(log.contains("broken.3ds: mesh \"no_faces\" has 1 faces but no face list"));

	obj = scene.get_object("no_texels");
	ASSERT_TRUE(obj);
	// The object is still built with its face, its missing texture coordinates treated as absent.
	EXPECT_EQ(obj->get_triangle_count(), 1u);
}

}  // namespace
