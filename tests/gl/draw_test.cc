// Drawing on a real context: vertex arrays from client memory and from
// buffer objects (uploaded lazily), the texture-coordinate set a unit
// reads, screen quads, thick lines and points, checked on the pixels read
// back.
#include <stdint.h>

#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "frame_pixels.h"
#include "gl_scratch.h"
#include "log_capture.h"
#include "math/vmath.h"
#include "quelmar/draw.h"
#include "quelmar/geometry_array.h"
#include "quelmar/render_state.h"
#include "quelmar/texture.h"

namespace {

const int win_w = 128, win_h = 96;
const uint32_t red = 0xff0000, green = 0x00ff00, blue = 0x0000ff, black = 0;

class DrawTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() { ASSERT_TRUE(open_gl_scratch(win_w, win_h)); }
	static void TearDownTestSuite() { close_gl_scratch(); }

	// Identity transforms, so positions are clip coordinates; the default
	// state otherwise (culling of counter-clockwise faces, depth test),
	// without lighting so that vertex colours show.
	void SetUp() override
	{
		set_matrix(XFORM_WORLD, Matrix4x4());
		set_matrix(XFORM_VIEW, Matrix4x4());
		set_matrix(XFORM_PROJECTION, Matrix4x4());
		set_primitive_type(TRIANGLE_LIST);
		set_lighting(false);
		clear(Color(0, 0, 0, 1));
		clear_zbuffer_stencil(1.0f, 0);
	}
};

// A rectangle from (x0, y0) to (x1, y1) in clip coordinates at depth 0.5,
// corners in clockwise order on the screen.
std::vector<Vertex> rect(float x0, float y0, float x1, float y1, const Color &col)
{
	return {
		Vertex(Vector3(x0, y0, 0.5f), 0, 0, col), Vertex(Vector3(x0, y1, 0.5f), 0, 1, col),
		Vertex(Vector3(x1, y1, 0.5f), 1, 1, col), Vertex(Vector3(x1, y0, 0.5f), 1, 0, col)
	};
}

const unsigned int rect_indices[] = {0, 1, 2, 0, 2, 3};

TEST_F(DrawTest, VertexArraysAppearWhereTheyAreDrawn)
{
	// Left half, from client memory, as quads.
	std::vector<Vertex> left = rect(-1, -1, 0, 1, Color(1, 0, 0));
	set_primitive_type(QUAD_LIST);
	draw(GeometryArray<Vertex>(left.data(), 4, true));
	set_primitive_type(TRIANGLE_LIST);

	// Top right quarter, through an index array.
	std::vector<Vertex> corner = rect(0, 0, 1, 1, Color(0, 1, 0));
	draw(GeometryArray<Vertex>(corner.data(), 4, false), GeometryArray<unsigned int>(rect_indices, 6));

	FramePixels f = read_frame();
	EXPECT_EQ(f.count(red, 0, 0, win_w / 2, win_h), win_w / 2 * win_h);
	EXPECT_EQ(f.count(green, win_w / 2, 0, win_w, win_h / 2), win_w / 2 * win_h / 2);
	EXPECT_EQ(f.count(black, win_w / 2, win_h / 2, win_w, win_h), win_w / 2 * win_h / 2);
}

TEST_F(DrawTest, IndicesPastTheVerticesDrawNothing)
{
	std::vector<Vertex> quad = rect(-1, -1, 1, 1, Color(1, 0, 0));
	const unsigned int bad[] = {0, 1, 2, 0, 2, 4};
	LogCapture log;
	draw(GeometryArray<Vertex>(quad.data(), 4, true), GeometryArray<unsigned int>(bad, 6));
	EXPECT_TRUE(log.contains("index 4 (entry 5) is past the end of 4 vertices")) << log.joined();
	EXPECT_EQ(read_frame().count(black), win_w * win_h);
}

TEST_F(DrawTest, StaticArrayIsUploadedOnceAndAgainOnlyAfterModification)
{
	ASSERT_TRUE(quelmar_state::sys_caps.vertex_buffers);
	std::vector<Vertex> quad = rect(-1, -1, 1, 1, Color(1, 0, 0));
	GeometryArray<Vertex> va(quad.data(), 4, false);
	GeometryArray<unsigned int> ia(rect_indices, 6);
	ASSERT_FALSE(va.get_dynamic());
	ASSERT_NE(va.get_buffer_object(), 0u);
	EXPECT_TRUE(va.is_vbo_in_sync());

	unsigned long uploads = get_buffer_upload_count();
	draw(va, ia);
	draw(va, ia);
	EXPECT_EQ(get_buffer_upload_count(), uploads);
	EXPECT_EQ(read_frame().count(red), win_w * win_h);

	Vertex *v = va.get_mod_data();
	for(int i = 0; i < 4; i++) v[i].color = Color(0, 0, 1);
	EXPECT_FALSE(va.is_vbo_in_sync());
	clear_zbuffer(1.0f);
	draw(va, ia);
	EXPECT_EQ(get_buffer_upload_count(), uploads + 1);
	EXPECT_TRUE(va.is_vbo_in_sync());
	draw(va, ia);
	EXPECT_EQ(get_buffer_upload_count(), uploads + 1);
	EXPECT_EQ(read_frame().count(blue), win_w * win_h);
}

TEST_F(DrawTest, UnitReadsTheCoordinateSetItIsGiven)
{
	// Two texels, red then green; set 0 samples the red one, set 1 the green.
	Texture tex(2, 1, TEX_DIM_2D);
	Buffer<unsigned int> texels;
	texels.width = 2;
	texels.height = 1;
	texels.data = new unsigned int[2]{0xffff0000, 0xff00ff00};
	tex.set_pixel_data(texels);

	std::vector<Vertex> quad = rect(-1, -1, 1, 1, Color(1, 1, 1));
	for(Vertex &v : quad) {
		v.tex[0] = TexCoord(0.25f, 0.5f);
		v.tex[1] = TexCoord(0.75f, 0.5f);
	}
	GeometryArray<Vertex> va(quad.data(), 4, false);
	GeometryArray<unsigned int> ia(rect_indices, 6);

	// Single-level texture: no mip-mapped filter.
	set_mip_mapping(false);
	set_texture(0, &tex);
	set_texture_filtering(0, POINT_SAMPLING);
	enable_texture_unit(0);
	struct Case { int set; uint32_t colour; } cases[] = {{0, red}, {1, green}};
	for(const Case &c : cases) {
		set_texture_coord_index(0, c.set);
		clear_zbuffer(1.0f);
		draw(va, ia);
		EXPECT_EQ(read_frame().count(c.colour), win_w * win_h) << "set " << c.set;
	}
	disable_texture_unit(0);
	set_texture_coord_index(0, 0);
	set_mip_mapping(true);
}

TEST_F(DrawTest, ScreenQuadCoversTheWindowWhateverTheTransforms)
{
	Matrix4x4 view;
	view.set_translation(Vector3(3, -2, 40));
	view.rotate(Vector3(0.4f, 1.1f, 0.2f));
	set_matrix(XFORM_PROJECTION, create_projection_matrix(quarter_pi, 1.3f, 1, 100));
	set_matrix(XFORM_VIEW, view);
	load_xform_matrices();

	draw_scr_quad(Vector2(0, 0), Vector2(1, 1), Color(1, 0, 0), true);
	EXPECT_EQ(read_frame().count(red), win_w * win_h);

	// (0, 0) is the top left.
	clear(Color(0, 0, 0, 1));
	clear_zbuffer(1.0f);
	draw_scr_quad(Vector2(0, 0), Vector2(0.5f, 0.5f), Color(0, 1, 0), true);
	FramePixels f = read_frame();
	EXPECT_EQ(f.count(green), win_w / 2 * win_h / 2);
	EXPECT_EQ(f.count(green, 0, 0, win_w / 2, win_h / 2), win_w / 2 * win_h / 2);

	// The matrices the caller had are back.
	GLfloat proj[16];
	glGetFloatv(GL_PROJECTION_MATRIX, proj);
	Matrix4x4 expected = get_matrix(XFORM_PROJECTION).transposed();
	for(int i = 0; i < 16; i++) {
		EXPECT_FLOAT_EQ(proj[i], expected.opengl_matrix()[i]) << i;
	}
}

// Rows of column x in colour rgb.
int column_thickness(const FramePixels &f, int x, uint32_t rgb)
{
	return f.count(rgb, x, 0, x + 1, f.height);
}

TEST_F(DrawTest, LineStripWidths)
{
	// The camera at the origin looks down +z at a horizontal line; widths
	// are half-widths in clip units, so 0.1 gives 0.1 of the window height.
	struct Case { float start_width, end_width, expected_start, expected_end; } cases[] = {
		{0.1f, -1.0f, 0.1f, 0.1f},       // constant width
		{0.1f, 0.3f, 0.1125f, 0.2875f},  // widening, measured at x = -0.7 and 0.7
	};
	for(const Case &c : cases) {
		SetUp();
		Vertex start(Vector3(-0.8f, 0, 0.5f)), end(Vector3(0.8f, 0, 0.5f));
		draw_line(start, end, c.start_width, c.end_width, Color(1, 0, 0));
		set_lighting(false);

		FramePixels f = read_frame();
		int near_start = column_thickness(f, (int)(win_w * 0.15f), red);
		int near_end = column_thickness(f, (int)(win_w * 0.85f), red);
		EXPECT_NEAR(near_start, c.expected_start * win_h, 1.5) << c.end_width;
		EXPECT_NEAR(near_end, c.expected_end * win_h, 1.5) << c.end_width;
		// Centred on the line, and nothing beyond its ends.
		EXPECT_EQ(f.rgb(win_w / 2, win_h / 2), red);
		EXPECT_EQ(column_thickness(f, (int)(win_w * 0.05f), red), 0);
		EXPECT_EQ(column_thickness(f, (int)(win_w * 0.95f), red), 0);
	}
}

TEST_F(DrawTest, LinesInOneCallLookLikeSeparateLines)
{
	// A bent stroke of three lines, one of them of zero length, with a
	// world matrix that must not apply to the world-space ends.
	Vertex ends[] = {
		Vertex(Vector3(-0.8f, -0.5f, 0.5f)), Vertex(Vector3(0.0f, 0.3f, 0.5f)),
		Vertex(Vector3(0.0f, 0.3f, 0.5f)), Vertex(Vector3(0.0f, 0.3f, 0.5f)),
		Vertex(Vector3(0.0f, 0.3f, 0.5f)), Vertex(Vector3(0.7f, -0.6f, 0.5f)),
		Vertex(Vector3(0.9f, 0.9f, 0.5f))  // odd one out: ignored
	};
	for(int i = 0; i < 6; i += 2) {
		set_matrix(XFORM_WORLD, Matrix4x4());
		draw_line(ends[i], ends[i + 1], 0.05f, -1.0f, Color(0, 1, 0));
	}
	set_lighting(false);
	FramePixels separate = read_frame();

	SetUp();
	Matrix4x4 moved;
	moved.translate(Vector3(0.3f, 0.2f, 0.0f));
	set_matrix(XFORM_WORLD, moved);
	draw_lines(ends, 7, 0.05f, Color(0, 1, 0));
	set_lighting(false);
	FramePixels together = read_frame();

	EXPECT_GT(together.count(green), win_w * win_h / 40);
	EXPECT_EQ(together.count(green), separate.count(green));
	EXPECT_EQ(together.rgb(win_w / 2, win_h * 7 / 20), green);  // the bend at (0, 0.3)
	EXPECT_EQ(together.rgb(win_w * 19 / 20, win_h / 20), black);  // the ignored end
	EXPECT_TRUE(get_matrix(XFORM_WORLD) == Matrix4x4());
}

TEST_F(DrawTest, PointIsASquareFacingTheCamera)
{
	Vertex v(Vector3(0, 0, 0.5f), 0, 0, Color(0, 0, 1));
	draw_point(v, 0.25f);
	set_lighting(false);

	// Half-edge 0.25 in clip units: a quarter of each window dimension wide,
	// in the middle.
	FramePixels f = read_frame();
	EXPECT_EQ(f.count(blue), win_w / 4 * win_h / 4);
	EXPECT_EQ(f.count(blue, win_w * 3 / 8, win_h * 3 / 8, win_w * 5 / 8, win_h * 5 / 8),
			win_w / 4 * win_h / 4);
}

TEST_F(DrawTest, ClearsSetEachBuffer)
{
	clear(Color(0, 1, 0));
	clear_zbuffer_stencil(0.25f, 7);
	float depth;
	unsigned char stencil;
	glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
	glReadPixels(5, 5, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
	EXPECT_NEAR(depth, 0.25f, 1e-6);
	EXPECT_EQ(stencil, 7);
	EXPECT_EQ(read_frame().count(green), win_w * win_h);

	clear_zbuffer(0.5f);
	clear_stencil(3);
	glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
	glReadPixels(5, 5, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
	EXPECT_NEAR(depth, 0.5f, 1e-6);
	EXPECT_EQ(stencil, 3);
}

}  // namespace
