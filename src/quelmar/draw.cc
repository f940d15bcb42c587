#include "quelmar/draw.h"

#include <math.h>
#include <stdint.h>

#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

#include "common/log.h"
#include "fxwt/fxwt.h"
#include "math/basis.h"
#include "math/matrix.h"
#include "quelmar/frame_buffer.h"
#include "quelmar/gfx_context.h"
#include "quelmar/glext.h"
#include "quelmar/render_state.h"
#include "quelmar/texture.h"

using namespace quelmar_state;

namespace {

// Texture units whose coordinate arrays the draw functions set up.
const int DRAW_TEX_UNITS = MAX_COORD_INDEX_UNITS;

// Units that exist: drawing touches no unit the driver lacks.
int draw_unit_count()
{
	int units = sys_caps.multitex ? sys_caps.max_texture_units : 1;
	if(units > DRAW_TEX_UNITS) units = DRAW_TEX_UNITS;
	return units < 1 ? 1 : units;
}

// Components of the coordinate array of a unit. Three suit every target:
// 1D and 2D lookups ignore the extra ones.
int coord_components(int)
{
	return 3;
}

bool is_finite(const Vector3 &v)
{
	return isfinite(v.x) && isfinite(v.y) && isfinite(v.z);
}

// The camera position: the eye-space origin in world space.
Vector3 camera_position()
{
	return Vector3(0, 0, 0).transformed(inv_view_matrix);
}

// Places the local frame of basis at pos: the world matrix's translation
// becomes pos and it is multiplied on the right by the basis rotation.
void set_local_frame(const Vector3 &pos, const Basis &basis)
{
	Matrix4x4 world = get_matrix(XFORM_WORLD);
	world[0][3] = pos.x;
	world[1][3] = pos.y;
	world[2][3] = pos.z;
	world *= Matrix4x4(basis.create_rotation_matrix());
	set_matrix(XFORM_WORLD, world);
	load_xform_matrices();
}

// Four vertices as one unlit quad.
void draw_quad(const Vertex *quad)
{
	set_lighting(false);
	set_primitive_type(QUAD_LIST);
	draw(GeometryArray<Vertex>(quad, 4, true));
	set_primitive_type(TRIANGLE_LIST);
	set_lighting(true);
}

// Sets up the arrays, calls the draw call and takes the arrays down again.
template <class DrawCall>
void draw_arrays(const GeometryArray<Vertex> &verts, DrawCall draw_call)
{
	load_xform_matrices();

	glEnableClientState(GL_VERTEX_ARRAY);
	glEnableClientState(GL_COLOR_ARRAY);
	glEnableClientState(GL_NORMAL_ARRAY);

	// With a buffer object the "pointers" are offsets into it; they are
	// formed as integers, since adding to a null pointer is undefined.
	uintptr_t base;
	bool use_buffer = !verts.get_dynamic() && sys_caps.vertex_buffers;
	if(use_buffer) {
		if(!verts.is_vbo_in_sync()) {
			verts.sync_buffer_object();
		}
		glext::glBindBuffer(GL_ARRAY_BUFFER_ARB, verts.get_buffer_object());
		base = 0;
	} else {
		base = (uintptr_t)verts.get_data();
	}

	glVertexPointer(3, GL_FLOAT, VERTEX_STRIDE, (const void*)(base + VERTEX_POS_OFFSET));
	glNormalPointer(GL_FLOAT, VERTEX_STRIDE, (const void*)(base + VERTEX_NORMAL_OFFSET));
	glColorPointer(4, GL_FLOAT, VERTEX_STRIDE, (const void*)(base + VERTEX_COLOR_OFFSET));

	int units = draw_unit_count();
	for(int i = 0; i < units; i++) {
		// Only sets 0 and 1 exist: anything else would read past the vertex.
		int set = get_texture_coord_index(i) ? 1 : 0;
		select_texture_unit(i);
		glEnableClientState(GL_TEXTURE_COORD_ARRAY);
		glTexCoordPointer(coord_components(i), GL_FLOAT, VERTEX_STRIDE,
				(const void*)(base + VERTEX_TEX_OFFSET + 12 * set));
	}

	if(use_buffer) {
		glext::glBindBuffer(GL_ARRAY_BUFFER_ARB, 0);
	}

	draw_call();

	glDisableClientState(GL_VERTEX_ARRAY);
	glDisableClientState(GL_COLOR_ARRAY);
	glDisableClientState(GL_NORMAL_ARRAY);
	for(int i = 0; i < units; i++) {
		select_texture_unit(i);
		glDisableClientState(GL_TEXTURE_COORD_ARRAY);
	}
	select_texture_unit(0);
}

}  // namespace

void draw(const GeometryArray<Vertex> &verts)
{
	GLsizei count = (GLsizei)verts.get_count();
	draw_arrays(verts, [count]() { glDrawArrays(get_primitive_type(), 0, count); });
}

void draw(const GeometryArray<Vertex> &verts, const GeometryArray<unsigned int> &indices)
{
	draw(verts, indices, indices.get_count());
}

void draw(const GeometryArray<Vertex> &verts, const GeometryArray<unsigned int> &indices,
		unsigned long index_count)
{
	const unsigned int *idx = indices.get_data();
	unsigned long icount = index_count < indices.get_count() ? index_count : indices.get_count();
	unsigned long vcount = verts.get_count();
	for(unsigned long i = 0; i < icount; i++) {
		if(idx[i] >= vcount) {
			error("draw: index %u (entry %lu) is past the end of %lu vertices; nothing drawn",
					idx[i], i, vcount);
			return;
		}
	}

	draw_arrays(verts, [idx, icount]() {
		glDrawElements(get_primitive_type(), (GLsizei)icount, GL_UNSIGNED_INT, idx);
	});
}

void draw_line(const Vertex &start, const Vertex &end, float start_width,
		float end_width, const Color &col)
{
	if(!(end_width >= 0.0f)) end_width = start_width;

	Vector3 p1 = start.pos, p2 = end.pos;
	Vector3 cam = camera_position();
	float len = (p2 - p1).length();
	if(!(len > 0.0f)) return;

	Basis basis;
	basis.j = (p2 - p1) / len;
	basis.k = -(cam - (p1 + p2) * 0.5f).normalized();
	basis.i = cross_product(basis.j, basis.k).normalized();
	basis.k = cross_product(basis.i, basis.j).normalized();
	// A line aimed at the camera, or a camera on the line, has no facing.
	if(!is_finite(basis.i) || !is_finite(basis.k)) return;

	set_local_frame(p1, basis);

	float su = start.tex[0].u, eu = end.tex[0].u;
	Vertex quad[4] = {
		Vertex(Vector3(-start_width, 0, 0), su, 0, col),
		Vertex(Vector3(-end_width, len, 0), eu, 0, col),
		Vertex(Vector3(end_width, len, 0), eu, 1, col),
		Vertex(Vector3(start_width, 0, 0), su, 1, col)
	};
	draw_quad(quad);
}

namespace {

// A corner of a thick line as OpenGL reads it. Every other attribute is
// the same over a whole batch of lines and goes as a current value.
struct LineCorner {
	float x, y, z;
	float u, v;
};

// Kept between batches, so that a stroke drawn every frame allocates
// nothing: the corners, four a line, of which the first corner_count are
// this batch's, and the indices that cut every four into two triangles.
// Both only ever grow.
std::vector<LineCorner> line_corners;
size_t corner_count;
std::vector<GLuint> line_indices;

// Starts a batch of at most lines lines.
void begin_lines(size_t lines)
{
	if(line_corners.size() < 4 * lines) line_corners.resize(4 * lines);
	corner_count = 0;
}

// Appends the camera-facing quad of the line p1 to p2, u running from su
// to eu along it: the frame of draw_line, applied to the corners so that
// many lines go in one draw call. Zero-length lines and lines without a
// facing are skipped.
inline void add_line_quad(const Vector3 &cam, const Vector3 &p1, const Vector3 &p2,
		float su, float eu, float width)
{
	float len = (p2 - p1).length();
	if(!(len > 0.0f)) return;

	Vector3 j = (p2 - p1) / len;
	Vector3 k = -(cam - (p1 + p2) * 0.5f).normalized();
	Vector3 i = cross_product(j, k).normalized();
	if(!is_finite(i) || !is_finite(cross_product(i, j))) return;

	Vector3 across = i * width;
	Vector3 a = p1 - across, b = p2 - across, c = p2 + across, d = p1 + across;
	LineCorner *corner = &line_corners[corner_count];
	corner[0] = {a.x, a.y, a.z, su, 0.0f};
	corner[1] = {b.x, b.y, b.z, eu, 0.0f};
	corner[2] = {c.x, c.y, c.z, eu, 1.0f};
	corner[3] = {d.x, d.y, d.z, su, 1.0f};
	corner_count += 4;
}

// Draws the batch's quads unlit in colour col, as draw() would
// draw them from Vertex records with normal (0, 1, 0) and both coordinate
// sets (u, v, 0), but reading only the positions and coordinates from the
// array. Each quad goes as the two triangles OpenGL would cut it into
// (0 1 2 and 0 2 3), which the software rasterizer takes more cheaply than
// quads. The current colour and normal are restored afterwards.
void draw_line_corners(const Color &col)
{
	if(!corner_count) return;

	size_t quads = corner_count / 4;
	for(size_t q = line_indices.size() / 6; q < quads; q++) {
		GLuint first = (GLuint)(4 * q);
		GLuint tris[6] = {first, first + 1, first + 2, first, first + 2, first + 3};
		line_indices.insert(line_indices.end(), tris, tris + 6);
	}

	set_lighting(false);
	load_xform_matrices();

	GLfloat prev_color[4], prev_normal[3];
	glGetFloatv(GL_CURRENT_COLOR, prev_color);
	glGetFloatv(GL_CURRENT_NORMAL, prev_normal);
	glColor4f(col.r, col.g, col.b, col.a);
	glNormal3f(0.0f, 1.0f, 0.0f);

	// Arrays that another caller might have left on would be read too.
	glDisableClientState(GL_COLOR_ARRAY);
	glDisableClientState(GL_NORMAL_ARRAY);
	const GLsizei stride = sizeof(LineCorner);
	glEnableClientState(GL_VERTEX_ARRAY);
	glVertexPointer(3, GL_FLOAT, stride, &line_corners[0].x);
	int units = draw_unit_count();
	for(int i = 0; i < units; i++) {
		select_texture_unit(i);
		glEnableClientState(GL_TEXTURE_COORD_ARRAY);
		glTexCoordPointer(2, GL_FLOAT, stride, &line_corners[0].u);
	}

	glDrawRangeElements(GL_TRIANGLES, 0, (GLuint)(4 * quads - 1), (GLsizei)(6 * quads),
			GL_UNSIGNED_INT, line_indices.data());

	glDisableClientState(GL_VERTEX_ARRAY);
	for(int i = 0; i < units; i++) {
		select_texture_unit(i);
		glDisableClientState(GL_TEXTURE_COORD_ARRAY);
	}
	select_texture_unit(0);

	glColor4fv(prev_color);
	glNormal3fv(prev_normal);
	set_primitive_type(TRIANGLE_LIST);
	set_lighting(true);
}

}  // namespace

void draw_lines(const Vertex *ends, int count, float width, const Color &col)
{
	if(count < 2) return;
	set_matrix(XFORM_WORLD, Matrix4x4());
	Vector3 cam = camera_position();

	begin_lines(count / 2);
	for(int n = 1; n < count; n += 2) {
		add_line_quad(cam, ends[n - 1].pos, ends[n].pos, ends[n - 1].tex[0].u,
				ends[n].tex[0].u, width);
	}
	draw_line_corners(col);
}

void draw_line_chain(const Vector3 *points, int count, const float *u, float width,
		const Color &col)
{
	if(count < 2) return;
	set_matrix(XFORM_WORLD, Matrix4x4());
	Vector3 cam = camera_position();

	begin_lines(count - 1);
	for(int n = 1; n < count; n++) {
		add_line_quad(cam, points[n - 1], points[n], u ? u[n - 1] : 0.0f,
				u ? u[n] : 1.0f, width);
	}
	draw_line_corners(col);
}

void draw_point(const Vertex &v, float size)
{
	Vector3 p = v.pos;
	Vector3 cam = camera_position();

	Basis basis;
	basis.k = -(cam - p).normalized();
	if(!is_finite(basis.k)) return;   // the camera sits on the point
	basis.j = Vector3(0, 1, 0);
	basis.i = cross_product(basis.j, basis.k);
	basis.j = cross_product(basis.k, basis.i);

	set_local_frame(p, basis);

	Vertex quad[4] = {
		Vertex(Vector3(-size, -size, 0), 0, 0, v.color),
		Vertex(Vector3(-size, size, 0), 0, 1, v.color),
		Vertex(Vector3(size, size, 0), 1, 1, v.color),
		Vertex(Vector3(size, -size, 0), 1, 0, v.color)
	};
	draw_quad(quad);
}

namespace {

// A corner's texture coordinates on every unit, not unit 0 alone: a fade
// blends a second texture on unit 1, which would otherwise sample one
// texel over the whole quad.
void scr_quad_texcoord(float s, float t)
{
	glTexCoord2f(s, t);
	if(!glext::glMultiTexCoord2f) return;
	int units = draw_unit_count();
	for(int u = 1; u < units; u++) {
		glext::glMultiTexCoord2f(GL_TEXTURE0_ARB + u, s, t);
	}
}

}  // namespace

void emit_scr_quad(const Vector2 &start, const Vector2 &end, const Color &col)
{
	glBegin(GL_QUADS);
	glColor4f(col.r, col.g, col.b, col.a);
	scr_quad_texcoord(0, 1);
	glVertex3f(start.x, start.y, -0.5f);
	scr_quad_texcoord(1, 1);
	glVertex3f(end.x, start.y, -0.5f);
	scr_quad_texcoord(1, 0);
	glVertex3f(end.x, end.y, -0.5f);
	scr_quad_texcoord(0, 0);
	glVertex3f(start.x, end.y, -0.5f);
	glEnd();
}

void draw_scr_quad(const Vector2 &start, const Vector2 &end, const Color &col, bool reset_xform)
{
	if(reset_xform) {
		glMatrixMode(GL_MODELVIEW);
		glPushMatrix();
		glLoadIdentity();
	}
	glMatrixMode(GL_PROJECTION);
	glPushMatrix();
	glLoadIdentity();
	glOrtho(0, 1, 1, 0, 0, 1);

	set_lighting(false);
	emit_scr_quad(start, end, col);
	set_lighting(true);

	glMatrixMode(GL_PROJECTION);
	glPopMatrix();
	glMatrixMode(GL_MODELVIEW);
	if(reset_xform) {
		glPopMatrix();
	}
}

void clear(const Color &col)
{
	glClearColor(col.r, col.g, col.b, col.a);
	glClear(GL_COLOR_BUFFER_BIT);
}

void clear_zbuffer(float z)
{
	glClearDepth(z);
	glClear(GL_DEPTH_BUFFER_BIT);
}

void clear_stencil(unsigned char s)
{
	glClearStencil(s);
	glClear(GL_STENCIL_BUFFER_BIT);
}

void clear_zbuffer_stencil(float z, unsigned char s)
{
	glClearDepth(z);
	glClearStencil(s);
	glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void flip()
{
	present_frame();
	glFlush();
	glFinish();
	fxwt::swap_buffers();
	present_done();
}

void copy_texture(Texture *tex, bool full_screen)
{
	if(!tex) return;

	int w = tex->buffer.width, h = tex->buffer.height;
	if(full_screen) {
		// A region wider than the texture would make OpenGL refuse the copy.
		const GraphicsInitParameters *gp = get_graphics_init_parameters();
		if(gp->x < w) w = gp->x;
		if(gp->y < h) h = gp->y;
	}

	set_texture(0, tex);
	glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
}
