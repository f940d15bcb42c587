// Objects without a display: the bounding sphere fitted to the mesh and
// refitted after changes, the primitives' shapes, baking the transform,
// copies, the static/dynamic switch and the light vectors of bump mapping.
#include <math.h>

#include <gtest/gtest.h>

#include "log_capture.h"
#include "math/vmath.h"
#include "quelmar/light.h"
#include "quelmar/object.h"
#include "quelmar/primitives.h"
#include "quelmar/render_state.h"

namespace {

// Opens the protected fields to the tests.
class OpenObject : public Object {
public:
	using Object::Object;
	using Object::bvol;
	using Object::bvol_valid;
};

// A volume of another kind than a sphere.
class BoxVolume : public BoundingVolume {
public:
	bool ray_hit(const Ray &) const override { return false; }
	bool visible(const FrustumPlane *) const override { return true; }
};

// Two triangles making the square [x0, x0 + 2] x [-1, 1] at z = 0, facing -z,
// u along +x and v along +y.
TriMesh square(float x0 = -1.0f)
{
	Vertex v[4] = {
		Vertex(Vector3(x0, -1, 0), 0, 0), Vertex(Vector3(x0, 1, 0), 0, 1),
		Vertex(Vector3(x0 + 2, 1, 0), 1, 1), Vertex(Vector3(x0 + 2, -1, 0), 1, 0)
	};
	for(Vertex &vert : v) vert.normal = Vector3(0, 0, -1);
	Triangle t[2] = {Triangle(0, 1, 2), Triangle(0, 2, 3)};
	return TriMesh(v, 4, t, 2);
}

const BoundingSphere *sphere_of(Object *obj)
{
	return dynamic_cast<const BoundingSphere*>(obj->get_bounding_volume());
}

bool finite(const TexCoord &tc)
{
	return isfinite(tc.u) && isfinite(tc.v) && isfinite(tc.w);
}

TEST(ObjectTest, BoundingSphereIsFittedLazilyAndMovedInPlace)
{
	OpenObject obj;
	EXPECT_EQ(obj.get_bounding_volume(), nullptr);
	EXPECT_FALSE(obj.bvol_valid);

	// set_mesh fits at once.
	obj.set_mesh(square(-1.0f));
	const BoundingSphere *sphere = sphere_of(&obj);
	ASSERT_NE(sphere, nullptr);
	EXPECT_TRUE(obj.bvol_valid);
	EXPECT_NEAR(sphere->get_radius(), sqrtf(2.0f), 1e-5f);
	EXPECT_NEAR(sphere->get_position().x, 0.0f, 1e-5f);

	// Handing the mesh out marks the sphere; the refit moves the same one.
	*obj.get_mesh_ptr() = square(9.0f);
	EXPECT_FALSE(obj.bvol_valid);
	obj.update_bounding_volume();
	EXPECT_EQ(sphere_of(&obj), sphere);
	EXPECT_NEAR(sphere->get_position().x, 10.0f, 1e-5f);

	// So does writing vertices directly: the mesh's own statistics follow.
	Vertex *verts = obj.get_mod_vertex_data();
	for(unsigned long i = 0; i < obj.get_vertex_count(); i++) {
		verts[i].pos *= 3.0f;
	}
	EXPECT_FALSE(obj.bvol_valid);
	EXPECT_NEAR(obj.get_mesh().get_vertex_stats().centroid.x, 30.0f, 1e-4f);
	obj.update_bounding_volume();
	EXPECT_NEAR(sphere->get_position().x, 30.0f, 1e-4f);
	EXPECT_NEAR(sphere->get_radius(), 3.0f * sqrtf(2.0f), 1e-4f);
}

TEST(ObjectTest, OtherVolumesAreReportedOnceAndKept)
{
	LogCapture cap;
	BoxVolume *box = new BoxVolume;   // the object deletes it
	OpenObject a(square());
	delete a.bvol;
	a.bvol = box;
	a.name = "crate";
	a.update_bounding_volume();
	a.update_bounding_volume();
	OpenObject b(square());
	delete b.bvol;
	b.bvol = new BoxVolume;
	b.update_bounding_volume();

	EXPECT_EQ(a.bvol, box);
	EXPECT_EQ(cap.count("only bounding spheres are supported"), 1);
	EXPECT_TRUE(cap.contains("E: obj \"crate\": only bounding spheres are supported at this point"));
}

// Each primitive's fitted sphere and height show the generator got its
// arguments in the right order. The seam columns pull the centroid a little
// off the origin, hence the loose radius.
TEST(ObjectTest, PrimitivesBuildTheirShapes)
{
	struct Case {
		const char *what;
		Object *obj;
		float radius;
		float ymax;
	} cases[] = {
		{"cube", new ObjCube(2.0f, 1), sqrtf(3.0f), 1.0f},
		{"plane", new ObjPlane(Vector3(0, 1, 0), Vector2(4, 2), 0), sqrtf(5.0f), 0.0f},
		{"cylinder", new ObjCylinder(1.0f, 4.0f, true, 16, 2), sqrtf(5.0f), 2.0f},
		{"sphere", new ObjSphere(2.0f, 4), 2.0f, 2.0f},
		{"torus", new ObjTorus(0.5f, 2.0f, 4), 2.5f, 0.5f},
		{"teapot", new ObjTeapot(1.0f, 2), -1.0f, -1.0f},
	};
	for(const Case &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_GT(c.obj->get_triangle_count(), 0u);
		EXPECT_EQ(c.obj->get_bounding_volume(), nullptr);
		c.obj->update_bounding_volume();
		const BoundingSphere *sphere = sphere_of(c.obj);
		ASSERT_NE(sphere, nullptr);
		if(c.radius > 0.0f) {
			EXPECT_NEAR(sphere->get_radius(), c.radius, 0.06f * c.radius);
			EXPECT_NEAR(c.obj->get_mesh().get_vertex_stats().ymax, c.ymax, 1e-3f);
		} else {
			EXPECT_GT(sphere->get_radius(), 0.0f);
		}
		delete c.obj;
	}
}

TEST(ObjectTest, ApplyXformBakesThePlacementIntoTheVertices)
{
	OpenObject obj(square());
	obj.set_position(Vector3(5, 0, 0), LOCAL_PRS_TIME);
	obj.set_scaling(Vector3(2, 2, 2), LOCAL_PRS_TIME);
	obj.apply_xform(LOCAL_PRS_TIME);

	EXPECT_FALSE(obj.bvol_valid);
	EXPECT_EQ(obj.get_position(LOCAL_PRS_TIME), Vector3(0, 0, 0));
	EXPECT_EQ(obj.get_scaling(LOCAL_PRS_TIME), Vector3(1, 1, 1));
	EXPECT_FLOAT_EQ(obj.get_world_matrix()[0][3], 5.0f);
	EXPECT_EQ(obj.get_vertex_data()[0].pos, Vector3(3, -2, 0));
	obj.update_bounding_volume();
	EXPECT_NEAR(sphere_of(&obj)->get_position().x, 5.0f, 1e-5f);
}

TEST(ObjectTest, CopiesShareNothingButTextures)
{
	Object a(square());
	a.name = "a";
	a.get_material_ptr()->alpha = 0.5f;
	a.set_highlight(true);

	Object b(a);
	Object c;
	c = a;
	for(Object *copy : {&b, &c}) {
		EXPECT_EQ(copy->name, "a");
		EXPECT_EQ(copy->get_material().alpha, 0.5f);
		EXPECT_TRUE(copy->get_render_params().highlight);
		EXPECT_EQ(copy->get_vertex_count(), 4u);
		// Its own volume, fitted when asked.
		EXPECT_EQ(copy->get_bounding_volume(), nullptr);
		copy->update_bounding_volume();
		EXPECT_NE(copy->get_bounding_volume(), a.get_bounding_volume());
	}
}

TEST(ObjectTest, WithoutVertexBuffersTheMeshStaysDynamic)
{
	ASSERT_FALSE(quelmar_state::sys_caps.vertex_buffers);
	Object obj(square());
	obj.set_dynamic(false);
	EXPECT_TRUE(obj.get_dynamic());
	EXPECT_TRUE(obj.get_mesh().get_triangle_array()->get_dynamic());
}

// The light vector lands in the (u, v, normal) frame that normal maps are
// drawn in: for the square facing -z with the light 5 units in front of
// its centre, a vertex at (x, y, 0) gets (-x, -y, 5), and mirroring u
// mirrors the first component.
TEST(ObjectTest, BumpLightVectorsAreInTheSurfaceFrame)
{
	PointLight light(Vector3(0, 0, -5));
	for(bool mirrored : {false, true}) {
		SCOPED_TRACE(mirrored);
		Object obj(square());
		if(mirrored) {
			Vertex *v = obj.get_mod_vertex_data();
			for(int i = 0; i < 4; i++) v[i].tex[0].u = 1.0f - v[i].tex[0].u;
		}

		ASSERT_EQ(quelmar_state::bump_light, nullptr);
		obj.setup_bump_light(0);
		EXPECT_EQ(obj.get_vertex_data()[0].tex[1].w, 0.0f);   // untouched without a light

		set_bump_light(&light);
		obj.setup_bump_light(0);
		set_bump_light(0);
		for(int i = 0; i < 4; i++) {
			const Vertex &v = obj.get_vertex_data()[i];
			EXPECT_NEAR(v.tex[1].u, mirrored ? v.pos.x : -v.pos.x, 1e-5f) << "vertex " << i;
			EXPECT_NEAR(v.tex[1].v, -v.pos.y, 1e-5f) << "vertex " << i;
			EXPECT_NEAR(v.tex[1].w, 5.0f, 1e-5f) << "vertex " << i;
		}
	}
}

TEST(ObjectTest, BumpLightVectorsStayFiniteOnDegenerateInput)
{
	// A triangle whose texture coordinates do not span it, one vertex
	// without a normal.
	Vertex v[3] = {
		Vertex(Vector3(0, 0, 1), 0.5f, 0.5f), Vertex(Vector3(1, 0, 1), 0.5f, 0.5f),
		Vertex(Vector3(0, 1, 1), 0.5f, 0.5f)
	};
	v[2].normal = Vector3(0, 0, 0);
	Triangle t(0, 1, 2);
	Object obj(TriMesh(v, 3, &t, 1));

	PointLight light(Vector3(0, 0, -5));
	set_bump_light(&light);
	obj.setup_bump_light(0);
	set_bump_light(0);
	for(int i = 0; i < 3; i++) {
		const TexCoord &tc = obj.get_vertex_data()[i].tex[1];
		EXPECT_TRUE(finite(tc)) << "vertex " << i;
		// The part along the normal does not depend on the missing tangent.
		const Vertex &vert = obj.get_vertex_data()[i];
		if(vert.normal.length() > 0.0f) {
			EXPECT_NEAR(tc.w, dot_product(vert.normal, Vector3(0, 0, -5) - vert.pos), 1e-5f);
		}
	}
}

}  // namespace
