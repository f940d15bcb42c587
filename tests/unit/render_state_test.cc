// The engine-side transform state: the projection matrix and the matrix
// slots (no OpenGL calls are involved in these).
#include <math.h>

#include <gtest/gtest.h>

#include "math/vmath.h"
#include "quelmar/render_state.h"

namespace {

// Normalised depth of an eye-space point on the axis at distance z.
float ndc_z(const Matrix4x4 &proj, float z)
{
	Vector4 clip = proj * Vector4(0, 0, z, 1);
	return clip.z / clip.w;
}

TEST(RenderStateTest, ProjectionMatrixLayout)
{
	const float fov = quarter_pi, aspect = 1.333333f;
	Matrix4x4 p = create_projection_matrix(fov, aspect, 1.0f, 1000.0f);

	// Horizontal scale from the tangent of half the fov times the aspect,
	// not the vertical tangent over the aspect.
	EXPECT_FLOAT_EQ(p[0][0], (float)(1.0 / tan(fov / 2 * aspect)));
	EXPECT_FLOAT_EQ(p[1][1], (float)(1.0 / tan(fov / 2)));
	const float q = 1000.0f / 999.0f;
	EXPECT_FLOAT_EQ(p[2][2], q);
	EXPECT_FLOAT_EQ(p[2][3], -q);
	// Row 4 is (0, 0, 1, 1): clip w is eye z plus one.
	EXPECT_EQ(p[3][0], 0.0f);
	EXPECT_EQ(p[3][1], 0.0f);
	EXPECT_EQ(p[3][2], 1.0f);
	EXPECT_EQ(p[3][3], 1.0f);
	EXPECT_EQ(p[0][1], 0.0f);
	EXPECT_EQ(p[0][3], 0.0f);

	EXPECT_NEAR(ndc_z(p, 1.0f), 0.0f, 1e-6);
	EXPECT_NEAR(ndc_z(p, 1000.0f), 1000.0f / 1001.0f, 1e-5);
}

TEST(RenderStateTest, ViewMatrixKeepsItsInverseAndDropsTheCamera)
{
	Matrix4x4 view;
	view.set_translation(Vector3(1, 2, 3));
	view.rotate(Vector3(0.3f, 0.2f, 0.1f));

	BaseCamera *const some_camera = reinterpret_cast<BaseCamera *>(&view);
	quelmar_state::view_mat_camera = some_camera;
	set_matrix(XFORM_VIEW, view);
	EXPECT_EQ(quelmar_state::view_mat_camera, nullptr);
	EXPECT_EQ(get_matrix(XFORM_VIEW), view);
	Matrix4x4 product = quelmar_state::view_matrix * quelmar_state::inv_view_matrix;
	for(int r = 0; r < 4; r++) {
		for(int c = 0; c < 4; c++) {
			EXPECT_NEAR(product[r][c], r == c ? 1.0f : 0.0f, 1e-5) << r << "," << c;
		}
	}

	// Even setting the same view again forgets the camera.
	quelmar_state::view_mat_camera = some_camera;
	set_matrix(XFORM_VIEW, view);
	EXPECT_EQ(quelmar_state::view_mat_camera, nullptr);
}

TEST(RenderStateTest, MatrixSlots)
{
	Matrix4x4 world, proj, tex;
	world.set_translation(Vector3(4, 5, 6));
	proj = create_projection_matrix(1.0f, 1.0f, 2.0f, 50.0f);
	tex.set_scaling(Vector4(2, 2, 2, 1));

	set_matrix(XFORM_WORLD, world);
	set_matrix(XFORM_PROJECTION, proj);
	set_matrix(XFORM_TEXTURE, tex, 3);
	EXPECT_EQ(get_matrix(XFORM_WORLD), world);
	EXPECT_EQ(get_matrix(XFORM_PROJECTION), proj);
	EXPECT_EQ(get_matrix(XFORM_TEXTURE, 3), tex);
	EXPECT_EQ(get_matrix(XFORM_TEXTURE, 2), Matrix4x4::identity_matrix);
	// An unknown type reads as the projection and writes nothing.
	EXPECT_EQ(get_matrix((TransformType)7), proj);
	set_matrix((TransformType)7, tex);
	EXPECT_EQ(get_matrix(XFORM_WORLD), world);
	// Units outside the recorded eight are ignored.
	set_matrix(XFORM_TEXTURE, world, 8);
	EXPECT_EQ(get_matrix(XFORM_TEXTURE, 8), Matrix4x4::identity_matrix);
}

TEST(RenderStateTest, ExtensionsAreFoundByName)
{
	SysCaps caps = caps_from_extension_string(
			"GL_ARB_multitexture GL_ARB_transpose_matrix GL_ARB_point_sprite "
			"GL_ARB_shader_objects GL_ARB_shading_language_100 GL_ARB_vertex_shader");
	EXPECT_TRUE(caps.load_transpose);
	EXPECT_TRUE(caps.point_sprites);
	EXPECT_TRUE(caps.shader_objects);
	EXPECT_TRUE(caps.glsl);
	EXPECT_TRUE(caps.vertex_shader_glsl);
	EXPECT_FALSE(caps.fragment_shader_glsl);
	EXPECT_FALSE(caps.point_params);
	EXPECT_FALSE(caps.vertex_buffers);
	EXPECT_FALSE(caps.multitex);  // only loading the entry points sets it
	EXPECT_EQ(caps.max_texture_units, 0);
}

}  // namespace
