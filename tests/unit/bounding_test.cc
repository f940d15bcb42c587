// Bounding spheres: the frustum test with its early stop, child volumes,
// the object transform, and ray hits.
#include <gtest/gtest.h>

#include "math/vmath.h"
#include "quelmar/bounding.h"
#include "quelmar/camera.h"

namespace {

// The box |x|, |y|, |z| <= 10, inside on the positive side of each plane:
// planes 0 and 1 bound x, 2 and 3 bound y, 4 and 5 bound z.
struct BoxFrustum {
	FrustumPlane planes[FRUSTUM_PLANES];
	BoxFrustum()
	{
		planes[0] = FrustumPlane(1, 0, 0, 10);
		planes[1] = FrustumPlane(-1, 0, 0, 10);
		planes[2] = FrustumPlane(0, 1, 0, 10);
		planes[3] = FrustumPlane(0, -1, 0, 10);
		planes[4] = FrustumPlane(0, 0, 1, 10);
		planes[5] = FrustumPlane(0, 0, -1, 10);
	}
};

TEST(BoundingSphereTest, FrustumTest)
{
	BoxFrustum box;
	struct Case {
		Vector3 centre;
		bool visible;
	} cases[] = {
		{Vector3(0, 0, 0), true},
		{Vector3(-15, 0, 0), false},        // 5 units behind the first plane
		{Vector3(-10.5f, 0, 0), true},      // half a unit behind it: straddles
		{Vector3(0, 0, 10.9f), true},
		{Vector3(0, 0, 11.5f), false},      // behind the last plane only
		{Vector3(-10, -20, 0), true},       // straddles the first, outside the third
		{Vector3(5, -20, 0), false},        // outside the third
	};
	for(const Case &c : cases) {
		BoundingSphere sphere(c.centre, 1.0f);
		EXPECT_EQ(sphere.visible(box.planes), c.visible) << c.centre;
	}
}

TEST(BoundingSphereTest, ChildrenDecide)
{
	BoxFrustum box;
	BoundingSphere parent(Vector3(0, 0, 0), 50.0f);
	BoundingSphere out_a(Vector3(30, 0, 0), 1.0f), out_b(Vector3(0, -30, 0), 1.0f);
	BoundingSphere in(Vector3(2, 2, 2), 1.0f);

	parent.children.push_back(&out_a);
	parent.children.push_back(&out_b);
	EXPECT_FALSE(parent.visible(box.planes));
	parent.children.push_back(&in);
	EXPECT_TRUE(parent.visible(box.planes));

	BoundingSphere far_parent(Vector3(100, 0, 0), 1.0f);
	far_parent.children.push_back(&in);
	EXPECT_FALSE(far_parent.visible(box.planes)) << "rejected before the children are asked";
}

TEST(BoundingSphereTest, TransformMovesTheCentreButNotTheRadius)
{
	BoxFrustum box;
	box.planes[1] = FrustumPlane(-1, 0, 0, 5);  // x <= 5

	BoundingSphere sphere(Vector3(0, 0, 0), 1.0f);
	EXPECT_TRUE(sphere.visible(box.planes));
	Matrix4x4 m;
	m.set_translation(Vector3(10, 0, 0));
	sphere.set_transform(m);
	EXPECT_FALSE(sphere.visible(box.planes));

	// Scaling by 10 would make the sphere reach x = 5 if it grew the radius.
	Matrix4x4 grow;
	grow.set_translation(Vector3(14.5f, 0, 0));
	grow.scale(Vector4(10, 10, 10, 1));
	sphere.set_transform(grow);
	EXPECT_FALSE(sphere.visible(box.planes));
}

TEST(BoundingSphereTest, RayHit)
{
	BoundingSphere sphere(Vector3(0, 0, 5), 1.0f);
	Ray forward(Vector3(0, 0, 0), Vector3(0, 0, 1));
	Ray sideways(Vector3(0, 0, 0), Vector3(1, 0, 0));
	EXPECT_TRUE(sphere.ray_hit(forward));
	EXPECT_FALSE(sphere.ray_hit(sideways));
	EXPECT_EQ(sphere.get_radius(), 1.0f);
	EXPECT_EQ(sphere.get_position(), Vector3(0, 0, 5));

	Matrix4x4 m;
	m.set_translation(Vector3(5, 0, -5));
	sphere.set_transform(m);
	EXPECT_FALSE(sphere.ray_hit(forward));
	EXPECT_TRUE(sphere.ray_hit(sideways));

	// With children, one of them must be hit too.
	BoundingSphere big(Vector3(0, 0, 0), 100.0f);
	BoundingSphere missed(Vector3(0, 50, 0), 1.0f), hit(Vector3(0, 0, 50), 1.0f);
	big.children.push_back(&missed);
	EXPECT_FALSE(big.ray_hit(forward));
	big.children.push_back(&hit);
	EXPECT_TRUE(big.ray_hit(forward));
}

TEST(BoundingSphereTest, CameraFrustumCullsBehindTheEye)
{
	// The planes a camera derives from a projection: something in front of
	// the eye is visible, the same thing behind it is not.
	Matrix4x4 proj(1, 0, 0, 0,
			0, 1, 0, 0,
			0, 0, 1, -1,
			0, 0, 1, 0);   // simple perspective looking down +z, near 1
	FrustumPlane planes[FRUSTUM_PLANES];
	for(int i = 0; i < FRUSTUM_PLANES; i++) {
		planes[i] = FrustumPlane(proj, i);
	}
	EXPECT_TRUE(BoundingSphere(Vector3(0, 0, 20), 1.0f).visible(planes));
	EXPECT_FALSE(BoundingSphere(Vector3(0, 0, -20), 1.0f).visible(planes));
	EXPECT_FALSE(BoundingSphere(Vector3(60, 0, 20), 1.0f).visible(planes));
}

}  // namespace
