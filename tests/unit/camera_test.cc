// Camera math that needs no display: view matrices, frustum planes, the
// camera moves and the mirror flags. (The front-face winding that target
// cameras set is checked in the GL tests.)
#include <math.h>
#include <string.h>

#include <gtest/gtest.h>

#include "math/vmath.h"
#include "quelmar/camera.h"
#include "quelmar/render_state.h"

namespace {

::testing::AssertionResult vec_near(const Vector3 &a, const Vector3 &b, float tol = 1e-4f)
{
	if(fabsf(a.x - b.x) <= tol && fabsf(a.y - b.y) <= tol && fabsf(a.z - b.z) <= tol) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << a << " is not " << b;
}

::testing::AssertionResult mat_near(const Matrix4x4 &a, const Matrix4x4 &b, float tol = 1e-4f)
{
	for(int r = 0; r < 4; r++) {
		for(int c = 0; c < 4; c++) {
			if(fabsf(a[r][c] - b[r][c]) > tol) {
				return ::testing::AssertionFailure() << "\n" << a << "is not\n" << b;
			}
		}
	}
	return ::testing::AssertionSuccess();
}

Vector3 row3(const Matrix4x4 &m, int r)
{
	return Vector3(m[r][0], m[r][1], m[r][2]);
}

TEST(Camera, Defaults)
{
	TargetCamera cam(Vector3(1, 2, 3), Vector3(4, 5, 6));
	EXPECT_EQ(cam.get_fov(), quarter_pi);
	EXPECT_EQ(cam.get_clipping_plane(CLIP_NEAR), 1.0f);
	EXPECT_EQ(cam.get_clipping_plane(CLIP_FAR), 10000.0f);
	EXPECT_EQ(cam.get_up_vector(), Vector3(0, 1, 0));
	float aspect = cam.get_aspect();
	uint32_t bits;
	memcpy(&bits, &aspect, sizeof bits);
	EXPECT_EQ(bits, 0x3faaaa8fu);  // just below 4/3
	EXPECT_FALSE(cam.get_flip_x() || cam.get_flip_y() || cam.get_flip_z());
	EXPECT_EQ(cam.get_position(LOCAL_PRS_TIME), Vector3(1, 2, 3));
	EXPECT_EQ(cam.get_target(), Vector3(4, 5, 6));
	EXPECT_EQ(cam.get_frustum()[5].d, 0.0f);
	EXPECT_EQ(cam.get_projection_matrix(),
			create_projection_matrix(quarter_pi, aspect, 1.0f, 10000.0f));

	cam.set_clipping_plane(5, CLIP_FAR);
	EXPECT_EQ(cam.get_clipping_plane(CLIP_NEAR), 1.0f);
	EXPECT_EQ(cam.get_clipping_plane(CLIP_FAR), 5.0f);
	cam.set_clipping_plane(7, (ClipPlane)3);  // anything but CLIP_NEAR is far
	EXPECT_EQ(cam.get_clipping_plane(CLIP_FAR), 7.0f);
	EXPECT_EQ(cam.get_clipping_plane((ClipPlane)3), 7.0f);
}

TEST(Frustum, PlanesOfTheIdentityAreTheUnitCube)
{
	const float expected[6][4] = {
		{1, 0, 0, 1}, {-1, 0, 0, 1},  // left, right
		{0, 1, 0, 1}, {0, -1, 0, 1},  // bottom, top
		{0, 0, 1, 1}, {0, 0, -1, 1},  // near, far
	};
	Camera cam;
	cam.setup_frustum(Matrix4x4());
	for(int i = 0; i < 6; i++) {
		const FrustumPlane &p = cam.get_frustum()[i];
		const float *e = expected[i];
		EXPECT_TRUE(p.a == e[0] && p.b == e[1] && p.c == e[2] && p.d == e[3])
			<< "plane " << i << ": " << p.a << " " << p.b << " " << p.c << " " << p.d;
	}
}

TEST(Frustum, PlanesAreNormalisedAndDegenerateOnesStayZero)
{
	Matrix4x4 m;
	m[0][0] = 3.0f;  // scales the left plane's normal to (4, 0, 0)
	m[3][0] = 1.0f;
	FrustumPlane left(m, 0);
	EXPECT_FLOAT_EQ(left.a, 1.0f);
	EXPECT_FLOAT_EQ(left.d, 0.25f);

	Matrix4x4 zero = 0.0f * Matrix4x4();
	FrustumPlane p(zero, 3);
	EXPECT_TRUE(p.a == 0 && p.b == 0 && p.c == 0 && p.d == 0);
}

// An activated camera's planes hold what it sees and reject what it
// cannot: behind it, beyond the far plane, far off to each side.
TEST(Frustum, ActivatedCameraCullsAroundItsView)
{
	TargetCamera cam(Vector3(0, 0, -10), Vector3(0, 0, 0));
	cam.set_clipping_planes(1, 100);
	cam.activate(0);
	const FrustumPlane *planes = cam.get_frustum();

	// Bit i set when p lies outside plane i.
	auto outside = [planes](const Vector3 &p) {
		int mask = 0;
		for(int i = 0; i < 6; i++) {
			if(planes[i].distance(p) < 0) mask |= 1 << i;
		}
		return mask;
	};
	EXPECT_EQ(outside(Vector3(0, 0, 0)), 0);
	EXPECT_EQ(outside(Vector3(1, 1, 50)), 0);
	EXPECT_EQ(outside(Vector3(-100, 0, 0)), 1 << 0);
	EXPECT_EQ(outside(Vector3(100, 0, 0)), 1 << 1);
	EXPECT_EQ(outside(Vector3(0, -100, 0)), 1 << 2);
	EXPECT_EQ(outside(Vector3(0, 100, 0)), 1 << 3);
	EXPECT_TRUE(outside(Vector3(0, 0, -20)) & 1 << 4);
	EXPECT_EQ(outside(Vector3(0, 0, 500)), 1 << 5);
	for(int i = 0; i < 6; i++) {
		const FrustumPlane &p = planes[i];
		EXPECT_NEAR(p.a * p.a + p.b * p.b + p.c * p.c, 1.0f, 1e-5) << "plane " << i;
	}
}

TEST(TargetCamera, LooksFromTheEyeAtTheTarget)
{
	TargetCamera cam(Vector3(0, 0, -10), Vector3(0, 0, 0));
	Matrix4x4 view = cam.get_camera_matrix(0);
	EXPECT_TRUE(mat_near(view, Matrix4x4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 10, 0, 0, 0, 1)));

	struct Case { Vector3 eye, target; } cases[] = {
		{Vector3(3, 4, 5), Vector3(-1, 0, 2)},
		{Vector3(0, 10, -130), Vector3(0, 0, 0)},
		{Vector3(-7, -2, 9), Vector3(5, 1, -3)},
	};
	for(const Case &c : cases) {
		TargetCamera tc(c.eye, c.target);
		Matrix4x4 v = tc.get_camera_matrix(0);
		float dist = (c.target - c.eye).length();
		EXPECT_TRUE(vec_near(c.eye.transformed(v), Vector3(0, 0, 0))) << c.eye;
		EXPECT_TRUE(vec_near(c.target.transformed(v), Vector3(0, 0, dist))) << c.eye;
		// Rows orthonormal, world up still pointing up on screen.
		for(int i = 0; i < 3; i++) {
			for(int j = 0; j < 3; j++) {
				EXPECT_NEAR(dot_product(row3(v, i), row3(v, j)), i == j ? 1 : 0, 1e-5);
			}
		}
		EXPECT_GT(v[1][1], 0.0f);
		// Left-handed like the projection: right × up = forward.
		EXPECT_TRUE(vec_near(cross_product(row3(v, 0), row3(v, 1)), row3(v, 2)));
	}
}

TEST(TargetCamera, TargetNodeCanBeAnimatedAndParented)
{
	TargetCamera cam(Vector3(0, 0, -10), Vector3(0, 0, 0));
	XFormNode holder;
	holder.set_position(Vector3(0, 0, 10), LOCAL_PRS_TIME);
	cam.target.parent = &holder;
	EXPECT_EQ(cam.get_target(0), Vector3(0, 0, 10));
	EXPECT_NEAR(cam.get_camera_matrix(0)[2][3], 10.0f, 1e-5);  // still on the z axis

	cam.target.parent = 0;
	cam.target.add_keyframe(Keyframe(PRS(Vector3(0, 0, 0), Quaternion()), 0));
	cam.target.add_keyframe(Keyframe(PRS(Vector3(10, 0, -10), Quaternion()), 1000));
	Matrix4x4 v = cam.get_camera_matrix(1000);
	EXPECT_TRUE(vec_near(row3(v, 2), Vector3(1, 0, 0)));
}

// The node's rotation turns the eye about the target, keeping its distance
// and its aim.
TEST(TargetCamera, NodeRotationOrbitsAboutTheTarget)
{
	TargetCamera cam(Vector3(0, 0, -10), Vector3(1, 2, 3));
	cam.set_position(Vector3(1, 2, -7), LOCAL_PRS_TIME);
	// Q(y, π/2) acts as the matrix of a turn by -π/2 about y.
	cam.set_rotation(Vector3(0, half_pi, 0), LOCAL_PRS_TIME);
	Matrix4x4 v = cam.get_camera_matrix(0);
	EXPECT_TRUE(vec_near(Vector3(11, 2, 3).transformed(v), Vector3(0, 0, 0)));
	EXPECT_TRUE(vec_near(Vector3(1, 2, 3).transformed(v), Vector3(0, 0, 10)));
}

TEST(TargetCamera, ZoomScalesTheDistanceToTheTarget)
{
	TargetCamera cam(Vector3(2, 0, -10), Vector3(2, 4, 0));
	cam.zoom(0.5f);
	EXPECT_TRUE(vec_near(cam.get_position(LOCAL_PRS_TIME), Vector3(2, 2, -5)));
	cam.zoom(3.0f);
	EXPECT_TRUE(vec_near(cam.get_position(LOCAL_PRS_TIME), Vector3(2, -2, -15)));

	// A keyed camera zooms its key at that time and only there.
	TargetCamera keyed(Vector3(0, 0, 0), Vector3(0, 0, 0));
	keyed.add_keyframe(Keyframe(PRS(Vector3(0, 0, -10), Quaternion()), 500));
	keyed.zoom(0.8f, 500);
	EXPECT_TRUE(vec_near(keyed.get_position(500), Vector3(0, 0, -8)));
	keyed.zoom(0.8f, 700);  // no key there
	EXPECT_TRUE(vec_near(keyed.get_position(500), Vector3(0, 0, -8)));
}

// zoom and pan move a free camera in its own frame: every world point
// shifts in eye space by exactly the move.
TEST(Camera, ZoomAndPanMoveInTheViewFrame)
{
	Quaternion rot = Quaternion(Vector3(1, 2, 3).normalized(), 0.7f);
	const Vector3 points[] = {Vector3(0, 0, 0), Vector3(5, -3, 8), Vector3(-2, 7, 1)};

	Camera cam(Vector3(1, -2, 4), rot);
	Matrix4x4 before = cam.get_camera_matrix(0);
	cam.zoom(3.0f);
	Matrix4x4 after = cam.get_camera_matrix(0);
	for(const Vector3 &p : points) {
		EXPECT_TRUE(vec_near(p.transformed(after), p.transformed(before) - Vector3(0, 0, 3)));
	}

	before = after;
	cam.pan(Vector2(2, -1));
	after = cam.get_camera_matrix(0);
	for(const Vector3 &p : points) {
		EXPECT_TRUE(vec_near(p.transformed(after), p.transformed(before) - Vector3(2, -1, 0)));
	}
}

TEST(Camera, RollTurnsTheUpVector)
{
	// Looking along +z either way: a quarter turn takes up from +y to -x.
	TargetCamera tc(Vector3(0, 0, -10), Vector3(0, 0, 0));
	Camera free_cam;
	BaseCamera *cams[] = {&tc, &free_cam};
	for(BaseCamera *cam : cams) {
		cam->roll(half_pi);
		EXPECT_TRUE(vec_near(cam->get_up_vector(), Vector3(-1, 0, 0)));
		cam->roll(half_pi);  // from +y again, not cumulative
		EXPECT_TRUE(vec_near(cam->get_up_vector(), Vector3(-1, 0, 0)));
		cam->roll(-half_pi);
		EXPECT_TRUE(vec_near(cam->get_up_vector(), Vector3(1, 0, 0)));
	}

	// Whole turns are dropped; a negative angle stays negative.
	tc.roll(two_pi + half_pi);
	EXPECT_TRUE(vec_near(tc.get_up_vector(), Vector3(-1, 0, 0)));
	tc.roll(-3 * two_pi - half_pi);
	EXPECT_TRUE(vec_near(tc.get_up_vector(), Vector3(1, 0, 0)));

	// The rolled up vector rolls the picture: world +x is now up on screen.
	tc.roll(half_pi);
	Matrix4x4 v = tc.get_camera_matrix(0);
	EXPECT_TRUE(vec_near(row3(v, 0), Vector3(0, 1, 0)));
	EXPECT_TRUE(vec_near(row3(v, 1), Vector3(-1, 0, 0)));

	// A target camera turns about its line of sight.
	TargetCamera side(Vector3(-10, 0, 0), Vector3(0, 0, 0));
	side.roll(half_pi);
	EXPECT_TRUE(vec_near(side.get_up_vector(), Vector3(0, 0, 1)));
}

TEST(Camera, FlipsMirrorTheirAxis)
{
	Camera cam(Vector3(1, 2, 3), Quaternion(Vector3(0, 1, 0), 0.5f));
	Matrix4x4 plain = cam.get_camera_matrix(0);
	for(int axis = 0; axis < 3; axis++) {
		cam.flip(axis == 0, axis == 1, axis == 2);
		Matrix4x4 flipped = cam.get_camera_matrix(0);
		for(int r = 0; r < 4; r++) {
			for(int c = 0; c < 4; c++) {
				float expect = r == axis ? -plain[r][c] : plain[r][c];
				EXPECT_FLOAT_EQ(flipped[r][c], expect) << "axis " << axis;
			}
		}
	}

	// A target camera mirrors only its up axis, and only for flip_y.
	TargetCamera tc(Vector3(3, 4, -5), Vector3(0, 1, 0));
	Matrix4x4 tplain = tc.get_camera_matrix(0);
	tc.flip(true, false, true);
	EXPECT_TRUE(mat_near(tc.get_camera_matrix(0), tplain));
	tc.flip(false, true, false);
	Matrix4x4 tflip = tc.get_camera_matrix(0);
	EXPECT_TRUE(vec_near(row3(tflip, 0), row3(tplain, 0)));
	EXPECT_TRUE(vec_near(row3(tflip, 1), -row3(tplain, 1)));
	EXPECT_TRUE(vec_near(row3(tflip, 2), row3(tplain, 2)));
	EXPECT_NEAR(tflip[1][3], -tplain[1][3], 1e-4);
}

TEST(Camera, ActivateMakesItTheViewCamera)
{
	TargetCamera tc(Vector3(0, 0, -10), Vector3(0, 0, 0));
	tc.set_fov(half_pi);
	Camera free_cam(Vector3(0, 0, -5));

	set_matrix(XFORM_VIEW, Matrix4x4());
	EXPECT_EQ(get_view_target_camera(), nullptr);

	tc.activate(0);
	EXPECT_EQ(quelmar_state::view_mat_camera, &tc);
	EXPECT_EQ(get_view_target_camera(), &tc);
	EXPECT_EQ(get_matrix(XFORM_VIEW), tc.get_camera_matrix(0));
	EXPECT_EQ(get_matrix(XFORM_PROJECTION), tc.get_projection_matrix());
	EXPECT_TRUE(mat_near(quelmar_state::inv_view_matrix * quelmar_state::view_matrix, Matrix4x4()));

	free_cam.activate(0);
	EXPECT_EQ(quelmar_state::view_mat_camera, &free_cam);
	EXPECT_EQ(get_view_target_camera(), nullptr);  // not a target camera

	tc.activate(0);
	set_matrix(XFORM_VIEW, Matrix4x4());
	EXPECT_EQ(get_view_target_camera(), nullptr);
}

}  // namespace
