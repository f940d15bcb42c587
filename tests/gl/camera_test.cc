// Camera activation on a real context: the matrices that reach OpenGL, the
// view camera record and the front-face winding of mirrored target cameras.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "gl_scratch.h"
#include "math/vmath.h"
#include "quelmar/camera.h"
#include "quelmar/render_state.h"

namespace {

class CameraGlTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() { ASSERT_TRUE(open_gl_scratch(64, 64)); }
	static void TearDownTestSuite() { close_gl_scratch(); }
};

GLint front_face()
{
	GLint face = 0;
	glGetIntegerv(GL_FRONT_FACE, &face);
	return face;
}

// The OpenGL matrix (column-major) as the engine's row-major one.
Matrix4x4 gl_matrix(GLenum which)
{
	Matrix4x4 m;
	glGetFloatv(which, &m.m[0][0]);
	return m.transposed();
}

TEST_F(CameraGlTest, ActivationLoadsViewAndProjection)
{
	TargetCamera cam(Vector3(3, 4, -10), Vector3(0, 1, 0));
	cam.set_fov(half_pi);
	cam.set_clipping_planes(2, 500);

	set_matrix(XFORM_WORLD, Matrix4x4());
	cam.activate(0);
	EXPECT_EQ(quelmar_state::view_mat_camera, &cam);
	EXPECT_EQ(get_view_target_camera(), &cam);
	load_xform_matrices();

	Matrix4x4 proj = gl_matrix(GL_PROJECTION_MATRIX);
	Matrix4x4 modelview = gl_matrix(GL_MODELVIEW_MATRIX);
	// The 4:3 lens fitted to the square window.
	Matrix4x4 want_proj = fit_projection_to_frame(
			create_projection_matrix(half_pi, cam.get_aspect(), 2, 500), cam.get_aspect(), 1.0f);
	Matrix4x4 want_view = cam.get_camera_matrix(0);
	for(int r = 0; r < 4; r++) {
		for(int c = 0; c < 4; c++) {
			EXPECT_FLOAT_EQ(proj[r][c], want_proj[r][c]) << r << "," << c;
			EXPECT_NEAR(modelview[r][c], want_view[r][c], 1e-5) << r << "," << c;
		}
	}
}

TEST_F(CameraGlTest, MirroredTargetCameraTurnsTheWinding)
{
	TargetCamera cam(Vector3(0, 0, -10), Vector3(0, 0, 0));
	cam.activate(0);
	EXPECT_EQ(front_face(), GL_CW);

	cam.flip(false, true, false);
	cam.activate(0);
	EXPECT_EQ(front_face(), GL_CCW);

	cam.flip(true, false, true);  // x and z do not mirror a target camera
	cam.activate(0);
	EXPECT_EQ(front_face(), GL_CW);
}

}  // namespace
