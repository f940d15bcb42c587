/*
 * Tests ray intersection for vmath's Sphere, Plane, triangle and Box, plus the sphere's inverse
 * (u,v) mapping. A SurfPoint hit records t in units of the ray direction, the position, the normal
 * and the ray's time value, which is the third Ray argument. check_intersection answers only yes
 * or no, while find_intersection also fills the record. The plane's inverse mapping and the Box
 * are tested for what they return: the Box gives no hit and maps to (0,0).
 */
#include <gtest/gtest.h>

#include <math.h>

#include "math/vmath.h"

namespace {

::testing::AssertionResult vec_near(const Vector3 &a, const Vector3 &b, float tol = 1e-5f)
{
	for(int i = 0; i < 3; i++) {
		if(!(fabsf(a[i] - b[i]) <= tol)) {
			return ::testing::AssertionFailure() << a << " is not " << b;
		}
	}
	return ::testing::AssertionSuccess();
}

::testing::AssertionResult uv_near(const Vector2 &a, const Vector2 &b, float tol = 1e-5f)
{
	// Each component is compared separately, with the same NaN-rejecting test as vec_near.
	if(!(fabsf(a.x - b.x) <= tol) || !(fabsf(a.y - b.y) <= tol)) {
		return ::testing::AssertionFailure() << a << " is not " << b;
	}
	return ::testing::AssertionSuccess();
}

TEST(MathSurface, SphereHitMissBehind)
{
	Sphere unit(Vector3(0, 0, 0), 1);
	SurfPoint hit;

	// From z = −5 towards +z, the ray first meets the unit sphere at z = −1, so t = 4; the normal
	// points outward, back towards the ray.
	ASSERT_TRUE(unit.find_intersection(Ray(Vector3(0, 0, -5), Vector3(0, 0, 1), 1234), &hit));
	EXPECT_NEAR(hit.t, 4.0f, 1e-5f);
	EXPECT_TRUE(vec_near(hit.pos, Vector3(0, 0, -1)));
	EXPECT_TRUE(vec_near(hit.normal, Vector3(0, 0, -1)));
	EXPECT_EQ(hit.time, 1234u);

	// From inside, the far side is the only root ahead.
	ASSERT_TRUE(unit.find_intersection(Ray(Vector3(0, 0, 0), Vector3(0, 0, 1)), &hit));
	// Starting at the centre, the near root is negative, so the hit is the far wall at t = 1.
	EXPECT_NEAR(hit.t, 1.0f, 1e-5f);

	// The direction need not be unit length; t is in its units.
	Sphere moved(Vector3(10, 0, 0), 2);
	// The near side is at x = 8, which is 8 / 2 = 4 lengths of the direction (2,0,0) away.
	ASSERT_TRUE(moved.find_intersection(Ray(Vector3(0, 0, 0), Vector3(2, 0, 0)), &hit));
	EXPECT_NEAR(hit.t, 4.0f, 1e-5f);
	EXPECT_TRUE(vec_near(hit.normal, Vector3(-1, 0, 0)));

	EXPECT_TRUE(unit.check_intersection(Ray(Vector3(0.5f, 0, -5), Vector3(0, 0, 1))));
	EXPECT_FALSE(unit.check_intersection(Ray(Vector3(0, 2, -5), Vector3(0, 0, 1))));  // passes by
	EXPECT_FALSE(unit.check_intersection(Ray(Vector3(0, 0, 5), Vector3(0, 0, 1))));   // behind
	EXPECT_FALSE(unit.check_intersection(Ray(Vector3(0, 0, -5), Vector3(0, 0, 0))));  // no direction

	// A miss leaves the record alone.
	hit.t = -7;
	// The record is written only on a hit, so the −7 set beforehand survives a miss.
	EXPECT_FALSE(unit.find_intersection(Ray(Vector3(0, 2, -5), Vector3(0, 0, 1)), &hit));
	EXPECT_EQ(hit.t, -7.0f);

	unit.set_radius(3);
	EXPECT_EQ(unit.get_radius(), 3.0f);
	// With radius 3 the surface is at z = −3, so t = 5 − 3 = 2.
	ASSERT_TRUE(unit.find_intersection(Ray(Vector3(0, 0, -5), Vector3(0, 0, 1)), &hit));
	EXPECT_NEAR(hit.t, 2.0f, 1e-5f);
}

TEST(MathSurface, PlaneHitMissBehind)
{
	// A point and a normal define the plane y = −1, facing up.
	Plane floor(Vector3(0, -1, 0), Vector3(0, 1, 0));
	SurfPoint hit;
	ASSERT_TRUE(floor.find_intersection(Ray(Vector3(0, 0, 0), Vector3(0, -1, 0), 9), &hit));
	EXPECT_NEAR(hit.t, 1.0f, 1e-6f);
	EXPECT_TRUE(vec_near(hit.pos, Vector3(0, -1, 0)));
	EXPECT_EQ(hit.normal, Vector3(0, 1, 0));
	EXPECT_EQ(hit.time, 9u);

	EXPECT_FALSE(floor.check_intersection(Ray(Vector3(0, 0, 0), Vector3(1, 0, 0))));   // parallel
	EXPECT_FALSE(floor.check_intersection(Ray(Vector3(0, 0, 0), Vector3(0, 1, 0))));   // behind
	// From y = −3 along (1,1,0) the ray reaches y = −1 at t = 2, arriving on the side away from
	// the normal, so plane hits count from both sides.
	EXPECT_TRUE(floor.check_intersection(Ray(Vector3(0, -3, 0), Vector3(1, 1, 0))));   // from below

	// The plane passes through its position on either side of the origin.
	Plane ceiling(Vector3(0, 1, 0), Vector3(0, 1, 0));
	// From y = 0 with direction (0,2,0), the ray reaches y = 1 at t = 0.5.
	ASSERT_TRUE(ceiling.find_intersection(Ray(Vector3(2, 0, 3), Vector3(0, 2, 0)), &hit));
	EXPECT_NEAR(hit.t, 0.5f, 1e-6f);
	EXPECT_TRUE(vec_near(hit.pos, Vector3(2, 1, 3)));
	EXPECT_FALSE(ceiling.check_intersection(Ray(Vector3(0, 0, 0), Vector3(0, -1, 0))));

	// Through three points, normal by the right-hand rule.
	Plane tri(Vector3(0, 2, 0), Vector3(1, 2, 0), Vector3(0, 2, -1));
	// The edges b−a = (1,0,0) and c−a = (0,0,−1) have the cross product (0,1,0).
	EXPECT_TRUE(vec_near(tri.get_normal(), Vector3(0, 1, 0)));
	ASSERT_TRUE(tri.find_intersection(Ray(Vector3(5, 0, 5), Vector3(0, 1, 0)), &hit));
	EXPECT_NEAR(hit.t, 2.0f, 1e-6f);

	EXPECT_TRUE(point_over_plane(tri, Vector3(3, 2.5f, 3)));
	EXPECT_FALSE(point_over_plane(tri, Vector3(3, 1.5f, 3)));
	// A point exactly on the plane is not over it; the test is strict.
	EXPECT_FALSE(point_over_plane(tri, Vector3(3, 2, 3)));
}

TEST(MathSurface, TriangleRayTest)
{
	Vector3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
	struct Case {
		Ray ray;
		bool hit;
		const char *what;
	} cases[] = {
		{Ray(Vector3(0.25f, 0.25f, -1), Vector3(0, 0, 1)), true, "front"},
		{Ray(Vector3(0.25f, 0.25f, 1), Vector3(0, 0, -1)), true, "back face"},
		{Ray(Vector3(0.25f, 0.25f, 1), Vector3(0, 0, 1)), false, "triangle behind the origin"},
		{Ray(Vector3(0.75f, 0.75f, -1), Vector3(0, 0, 1)), false, "outside the hypotenuse"},
		{Ray(Vector3(0, 0, -1), Vector3(0, 0, 1)), false, "through a vertex"},
		{Ray(Vector3(0.5f, 0, -1), Vector3(0, 0, 1)), false, "through an edge"},
		{Ray(Vector3(-1, 0.25f, 0), Vector3(1, 0, 0)), false, "in the triangle's plane"},
	};
	for(const Case &tc : cases) {
		// Back-face rays hit, while rays through a vertex or along an edge miss, so the boundary
		// counts as outside; a ray lying in the triangle's plane also misses.
		EXPECT_EQ(check_tri_ray_intersection(a, b, c, tc.ray), tc.hit) << tc.what;
	}
}

TEST(MathSurface, SphereInverseMapping)
{
	Sphere s(Vector3(1, 2, 3), 2);
	struct Case {
		Vector3 dir;
		Vector2 uv;
	} cases[] = {
		{Vector3(0, 1, 0), Vector2(0, 0)},     // north pole
		{Vector3(0, -1, 0), Vector2(0, 1)},    // south pole
		{Vector3(0, 0, 1), Vector2(1, 0.5f)},  // where the seam meets the equator
		{Vector3(1, 0, 0), Vector2(0.75f, 0.5f)},
		{Vector3(-1, 0, 0), Vector2(0.25f, 0.5f)},
		{Vector3(0, 0, -1), Vector2(0.5f, 0.5f)},
	};
	for(const Case &c : cases) {
		// Each point is on the surface, the centre plus a direction times the radius 2. v runs
		// from 0 at the +y pole to 1 at −y, and u goes around y, with 0.5 at −z, 0.75 at +x, 0.25
		// at −x and the seam at +z.
		EXPECT_TRUE(uv_near(s.inv_map(s.get_position() + c.dir * 2), c.uv)) << "dir " << c.dir;
	}

	// The map turns with the sphere: a quarter turn about x brings the pole to +z.
	s.set_rotation(Quaternion(Vector3(1, 0, 0), half_pi));
	EXPECT_TRUE(uv_near(s.inv_map(s.get_position() + Vector3(0, 0, 2)), Vector2(0, 0)));
	EXPECT_TRUE(uv_near(s.inv_map(s.get_position() + Vector3(0, 0, -2)), Vector2(0, 1)));
}

TEST(MathSurface, PlaneAndBoxStubs)
{
	Plane p;
	::testing::internal::CaptureStderr();
	// It is called twice but the expected output holds the message once, so the warning is printed
	// only on the first call.
	EXPECT_EQ(p.inv_map(Vector3(1, 2, 3)), Vector2(0, 0));
	EXPECT_EQ(p.inv_map(Vector3(1, 2, 3)), Vector2(0, 0));
	EXPECT_EQ(::testing::internal::GetCapturedStderr(),
			"inverse mapping for planes not implemented yet!\n");

	Box box(Vector3(0, 0, 0), Vector3(1, 2, 3));
	// Given two opposite corners, the near face z = 0 is listed from (0,2,0) round to (0,0,0),
	// then the far face z = 3 in the same order.
	const Vector3 expected[8] = {
		Vector3(0, 2, 0), Vector3(1, 2, 0), Vector3(1, 0, 0), Vector3(0, 0, 0),
		Vector3(0, 2, 3), Vector3(1, 2, 3), Vector3(1, 0, 3), Vector3(0, 0, 3),
	};
	for(int i = 0; i < 8; i++) {
		EXPECT_EQ(box.corner[i], expected[i]) << "corner " << i;
	}
	// Built from an array of eight corners, the box keeps them in the order given.
	EXPECT_EQ(Box(expected).corner[5], Vector3(1, 2, 3));
	EXPECT_EQ(box.get_position(), Vector3(0, 0, 0));

	SurfPoint hit;
	Ray through(Vector3(0.5f, 1, -5), Vector3(0, 0, 1));
	// Even a ray through the middle of the box gets no hit from either method.
	EXPECT_FALSE(box.check_intersection(through));
	EXPECT_FALSE(box.find_intersection(through, &hit));
	EXPECT_EQ(box.inv_map(Vector3(0.5f, 1, 0)), Vector2(0, 0));
}

}  // namespace
