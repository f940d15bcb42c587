// Inspection drawing of a scalar field on a real context: the box and the
// grid appear in front of a camera, and the drawing leaves the primitive
// type and lighting as the rest of the engine expects them.
#include <stdint.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "frame_pixels.h"
#include "gl_scratch.h"
#include "math/vmath.h"
#include "quelmar/camera.h"
#include "quelmar/draw.h"
#include "quelmar/render_state.h"
#include "quelmar/scalar_field.h"
#include "quelmar/trimesh.h"

namespace {

const int win_w = 96, win_h = 96;
const uint32_t white = 0xffffff;

float sphere(const Vector3 &p, float)
{
	return 1.0f / p.length_sq();
}

class ScalarFieldGlTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() { ASSERT_TRUE(open_gl_scratch(win_w, win_h)); }
	static void TearDownTestSuite() { close_gl_scratch(); }
};

// White pixels of a frame with the field drawn from 10 units away.
FramePixels draw_frame(const ScalarField &field, bool full)
{
	TargetCamera cam(Vector3(0, 0, -10), Vector3(0, 0, 0));
	cam.activate(0);
	set_matrix(XFORM_WORLD, Matrix4x4());
	clear(Color(0, 0, 0, 1));
	clear_zbuffer_stencil(1.0f, 0);
	field.draw_field(full);
	return read_frame();
}

TEST_F(ScalarFieldGlTest, BoxAndGridAppearInFrontOfTheCamera)
{
	ScalarField field(8, Vector3(-2, -2, -2), Vector3(2, 2, 2));
	field.set_evaluator(sphere);
	TriMesh mesh;
	field.triangulate(&mesh, 1.0f, 0, true);
	ASSERT_GT(mesh.get_triangle_array()->get_count(), 0u);

	set_primitive_type(TRIANGLE_LIST);
	set_lighting(true);

	FramePixels box = draw_frame(field, false);
	int box_pixels = box.count(white);
	EXPECT_GT(box_pixels, 0);
	// Nothing outside the middle of the view, nothing inside the square
	// the near face leaves open.
	int edge = win_w / 8;
	EXPECT_EQ(box_pixels, box.count(white, edge, edge, win_w - edge, win_h - edge));
	EXPECT_EQ(box.count(white, win_w / 2 - 4, win_h / 2 - 4, win_w / 2 + 4, win_h / 2 + 4), 0);
	EXPECT_EQ(get_primitive_type(), TRIANGLE_LIST);
	EXPECT_TRUE(glIsEnabled(GL_LIGHTING));

	// The grid fills the inside with lines as well.
	FramePixels grid = draw_frame(field, true);
	EXPECT_GT(grid.count(white, win_w / 4, win_h / 4, 3 * win_w / 4, 3 * win_h / 4),
			box.count(white, win_w / 4, win_h / 4, 3 * win_w / 4, 3 * win_h / 4) + 50);
	EXPECT_EQ(get_primitive_type(), TRIANGLE_LIST);
}

}  // namespace
