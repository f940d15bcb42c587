// The scene's lists without drawing: object order, the light table,
// cameras, look-ups by name, what the scene deletes, and the cube-map
// cameras.
#include <math.h>

#include <gtest/gtest.h>

#include "gfx/curves.h"
#include "math/constants.h"
#include "quelmar/camera.h"
#include "quelmar/light.h"
#include "quelmar/object.h"
#include "quelmar/particles.h"
#include "quelmar/render_state.h"
#include "quelmar/scene.h"

namespace {

// Counts destructor calls of every Counted class; SetUp resets it for each test.
int deleted = 0;

class CountedObject : public Object {
public:
	// The alpha goes on the object's material, where the scene reads it to sort transparent
	// objects.
	explicit CountedObject(float alpha = 1.0f) { get_material_ptr()->alpha = alpha; }
	~CountedObject() override { deleted++; }
};

class CountedLight : public PointLight {
public:
	~CountedLight() override { deleted++; }
};

class CountedCamera : public Camera {
public:
	~CountedCamera() override { deleted++; }
};

class CountedCurve : public CatmullRomSpline {
public:
	~CountedCurve() override { deleted++; }
};

class CountedPsys : public ParticleSystem {
public:
	~CountedPsys() override { deleted++; }
};

class SceneListTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		saved_max_lights = quelmar_state::sys_caps.max_lights;
		// A four-slot light table, small enough for a test to fill it.
		quelmar_state::sys_caps.max_lights = 4;
		deleted = 0;
	}
	void TearDown() override { quelmar_state::sys_caps.max_lights = saved_max_lights; }

	int saved_max_lights;
};

TEST_F(SceneListTest, OpaqueObjectsComeFirstLatestFirstAndTransparentOnesAfterInOrder)
{
	Scene scene;
	Object *first = new CountedObject;
	Object *second = new CountedObject;
	Object *glass = new CountedObject(0.5f);
	Object *mist = new CountedObject(0.9998f);
	Object *third = new CountedObject(0.99995f);  // counts as opaque
	scene.add_object(first);
	scene.add_object(glass);
	scene.add_object(second);
	scene.add_object(mist);
	// Added in the order first, glass, second, mist, third.
	scene.add_object(third);

	// Opaque objects come latest first, then transparent ones in the order they were added. An
	// alpha of 0.99995 still counts as opaque, while 0.9998 does not.
	std::list<Object*> expected = {third, second, first, glass, mist};
	EXPECT_EQ(*scene.get_object_list(), expected);
}

TEST_F(SceneListTest, TheLightTableHoldsAsManyAsTheSystemHasAndStaysPacked)
{
	Scene scene;
	// The table size follows sys_caps.max_lights as set in SetUp.
	ASSERT_EQ(scene.get_max_lights(), 4);
	Light *lights[5];
	for(int i = 0; i < 5; i++) {
		lights[i] = new CountedLight;
		lights[i]->name = "L" + std::to_string(i);
	}
	for(int i = 0; i < 4; i++) {
		EXPECT_TRUE(scene.add_light(lights[i]));
	}
	// The fifth light is refused and stays the caller's, which is why the test deletes it.
	EXPECT_FALSE(scene.add_light(lights[4]));
	EXPECT_EQ(scene.get_light_count(), 4);
	delete lights[4];

	// Removing a light packs the table, so the lights after it move down one slot.
	EXPECT_TRUE(scene.remove_light(lights[1]));
	EXPECT_EQ(scene.get_light_count(), 3);
	EXPECT_EQ(scene.get_light(0), lights[0]);
	EXPECT_EQ(scene.get_light(1), lights[2]);
	EXPECT_EQ(scene.get_light(2), lights[3]);
	// Slots past the count read as null.
	EXPECT_EQ(scene.get_light(3), nullptr);
	EXPECT_FALSE(scene.remove_light(lights[1]));
	EXPECT_EQ(scene.get_light("L1"), nullptr);
	EXPECT_EQ(scene.get_light("L3"), lights[3]);
	// A removed light is no longer the scene's, so the test deletes it.
	delete lights[1];
}

TEST_F(SceneListTest, LookUpsByNamePreferObjectsThenLightsThenCameras)
{
	Scene scene;
	Object *obj = new CountedObject;
	obj->name = "shared";
	Light *light = new CountedLight;
	light->name = "shared";
	Camera *cam = new CountedCamera;
	cam->name = "cam";
	Camera *cam2 = new CountedCamera;
	cam2->name = "cam2";
	Light *lamp = new CountedLight;
	lamp->name = "lamp";
	scene.add_light(light);
	scene.add_light(lamp);
	scene.add_camera(cam);
	scene.add_camera(cam2);
	scene.add_object(obj);

	// The first camera added becomes the active one.
	EXPECT_EQ(scene.get_active_camera(), cam);
	// The object and the light share a name; the object is found first.
	EXPECT_EQ(scene.get_node("shared"), obj);
	EXPECT_EQ(scene.get_node("lamp"), lamp);
	EXPECT_EQ(scene.get_node("cam2"), cam2);
	EXPECT_EQ(scene.get_node("nothing"), nullptr);
	// A null name finds nothing rather than failing.
	EXPECT_EQ(scene.get_node(0), nullptr);
	EXPECT_EQ(scene.get_camera("cam"), cam);
	// Names match case-sensitively.
	EXPECT_EQ(scene.get_object("Shared"), nullptr);
}

TEST_F(SceneListTest, TheSceneDeletesWhatItHoldsAndNothingRemoved)
{
	Object *kept = new CountedObject;
	Object *removed = new CountedObject;
	ParticleSystem *removed_psys = new CountedPsys;
	Light *removed_light = new CountedLight;
	{
		Scene scene;
		scene.add_object(kept);
		scene.add_object(removed);
		scene.add_light(new CountedLight);
		scene.add_light(removed_light);
		scene.add_camera(new CountedCamera);
		Curve *curve = new CountedCurve;
		curve->name = "path";
		scene.add_curve(curve);
		scene.add_particle_sys(new CountedPsys);
		scene.add_particle_sys(removed_psys);
		EXPECT_EQ(scene.get_curve("path"), curve);

		EXPECT_TRUE(scene.remove_object(removed));
		EXPECT_FALSE(scene.remove_object(removed));
		EXPECT_TRUE(scene.remove_particle_sys(removed_psys));
		EXPECT_TRUE(scene.remove_light(removed_light));
	}
	// The five deleted are the kept object, the unnamed light, the camera, the curve and the kept
	// particle system; the three removed items are not deleted by the scene.
	EXPECT_EQ(deleted, 5);
	delete removed;
	delete removed_psys;
	delete removed_light;
}

TEST_F(SceneListTest, CubeCamerasLookAlongTheAxesFromTheGivenPoint)
{
	Scene scene;
	const Vector3 pos(1, 2, 3);
	// Indices 0 to 5 look along +x, -x, +y, -y, +z and -z.
	const Vector3 dirs[6] = {
		Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0, 1, 0),
		Vector3(0, -1, 0), Vector3(0, 0, 1), Vector3(0, 0, -1)
	};
	scene.place_cube_camera(pos);
	for(int i = 0; i < 6; i++) {
		TargetCamera *cam = scene.get_cube_camera(i);
		ASSERT_TRUE(cam);
		// A right-angle field of view with a square aspect, so the six views meet edge to edge.
		EXPECT_FLOAT_EQ(cam->get_fov(), half_pi);
		EXPECT_FLOAT_EQ(cam->get_aspect(), 1.0f);
		EXPECT_TRUE(cam->get_flip_y());
		Vector3 p = cam->get_position(LOCAL_PRS_TIME);
		Vector3 t = cam->get_target(LOCAL_PRS_TIME) - pos;
		EXPECT_FLOAT_EQ(p.x, pos.x);
		EXPECT_FLOAT_EQ(p.y, pos.y);
		EXPECT_FLOAT_EQ(p.z, pos.z);
		EXPECT_FLOAT_EQ(t.x, dirs[i].x);
		EXPECT_FLOAT_EQ(t.y, dirs[i].y);
		EXPECT_FLOAT_EQ(t.z, dirs[i].z);
	}
	// Looking straight up or down needs another up vector.
	EXPECT_FLOAT_EQ(scene.get_cube_camera(2)->get_up_vector().z, -1.0f);
	// Looking down -y needs +z as its up vector, the opposite of the -z used looking up +y.
	EXPECT_FLOAT_EQ(scene.get_cube_camera(3)->get_up_vector().z, 1.0f);
	EXPECT_FLOAT_EQ(scene.get_cube_camera(0)->get_up_vector().y, 1.0f);
	// An index past the six cube cameras gives null.
	EXPECT_EQ(scene.get_cube_camera(6), nullptr);
}

}  // namespace
