#include "quelmar/render_state.h"

#include <math.h>

#include <GL/glext.h>

#include "quelmar/gfx_context.h"
#include "quelmar/glext.h"

namespace quelmar_state {

SysCaps sys_caps;
Matrix4x4 world_matrix;
Matrix4x4 view_matrix;
Matrix4x4 inv_view_matrix;
BaseCamera *view_mat_camera;
Matrix4x4 proj_matrix;
const Light *bump_light;

}  // namespace quelmar_state

using namespace quelmar_state;

void (*load_matrix_gl)(const Matrix4x4 &mat) = load_matrix_transpose_manual;

namespace {

// ---- module state ----

Matrix4x4 tex_matrix[MAX_TEXTURE_UNITS];
PrimitiveType primitive_type = TRIANGLE_LIST;
int coord_index[MAX_COORD_INDEX_UNITS];
GLenum ttype[MAX_TEXTURE_UNITS] = {
	GL_TEXTURE_2D, GL_TEXTURE_2D, GL_TEXTURE_2D, GL_TEXTURE_2D,
	GL_TEXTURE_2D, GL_TEXTURE_2D, GL_TEXTURE_2D, GL_TEXTURE_2D
};

void set_capability(GLenum cap, bool enable)
{
	if(enable) {
		glEnable(cap);
	} else {
		glDisable(cap);
	}
}

bool valid_tex_unit(int u)
{
	return u >= 0 && u < MAX_TEXTURE_UNITS;
}

}  // namespace

// ---- switches ----

void set_lighting(bool enable) { set_capability(GL_LIGHTING, enable); }
void set_zbuffering(bool enable) { set_capability(GL_DEPTH_TEST, enable); }
void set_alpha_blending(bool enable) { set_capability(GL_BLEND, enable); }
void set_backface_culling(bool enable) { set_capability(GL_CULL_FACE, enable); }
void set_auto_normalize(bool enable) { set_capability(GL_NORMALIZE, enable); }
void set_stencil_buffering(bool enable) { set_capability(GL_STENCIL_TEST, enable); }
void use_vertex_colors(bool enable) { set_capability(GL_COLOR_MATERIAL, enable); }

void set_point_sprites(bool enable)
{
	if(sys_caps.point_sprites) {
		set_capability(GL_POINT_SPRITE_ARB, enable);
	}
}

// ---- pass-through setters ----

void set_primitive_type(PrimitiveType pt)
{
	primitive_type = pt;
}

PrimitiveType get_primitive_type()
{
	return primitive_type;
}

void set_front_face(FaceOrder order)
{
	glFrontFace(order);
}

void set_viewport(unsigned int x, unsigned int y, unsigned int w, unsigned int h)
{
	glViewport(x, y, w, h);
}

void set_viewport_norm(float x, float y, float w, float h)
{
	const GraphicsInitParameters *gp = get_graphics_init_parameters();
	glViewport((int)(x * gp->x), (int)(y * gp->y), (int)(w * gp->x), (int)(h * gp->y));
}

// ---- texture units ----

void select_texture_unit(int u)
{
	if(!sys_caps.multitex) return;
	glext::glActiveTexture(GL_TEXTURE0_ARB + u);
	glext::glClientActiveTexture(GL_TEXTURE0_ARB + u);
}

void set_texture_coord_index(int u, int set)
{
	if(u >= 0 && u < MAX_COORD_INDEX_UNITS) {
		coord_index[u] = set;
	}
}

int get_texture_coord_index(int u)
{
	return u >= 0 && u < MAX_COORD_INDEX_UNITS ? coord_index[u] : 0;
}

void reset_texture_unit_records()
{
	for(int i = 0; i < MAX_COORD_INDEX_UNITS; i++) {
		coord_index[i] = 0;
	}
	for(int i = 0; i < MAX_TEXTURE_UNITS; i++) {
		ttype[i] = GL_TEXTURE_2D;
	}
}

// ---- transforms ----

void set_matrix(TransformType type, const Matrix4x4 &mat, int unit)
{
	switch(type) {
	case XFORM_WORLD:
		world_matrix = mat;
		break;
	case XFORM_VIEW:
		view_matrix = mat;
		inv_view_matrix = mat.inverse();
		view_mat_camera = 0;
		break;
	case XFORM_PROJECTION:
		proj_matrix = mat;
		break;
	case XFORM_TEXTURE:
		if(valid_tex_unit(unit)) {
			tex_matrix[unit] = mat;
		}
		break;
	default:
		break;
	}
}

Matrix4x4 get_matrix(TransformType type, int unit)
{
	switch(type) {
	case XFORM_WORLD:
		return world_matrix;
	case XFORM_VIEW:
		return view_matrix;
	case XFORM_TEXTURE:
		return valid_tex_unit(unit) ? tex_matrix[unit] : Matrix4x4();
	default:
		return proj_matrix;
	}
}

void load_xform_matrices()
{
	// Without multitexturing every selection stays on unit 0, so only its
	// own matrix may be loaded there.
	int units = sys_caps.multitex ? sys_caps.max_texture_units : 1;
	if(units > MAX_TEXTURE_UNITS) units = MAX_TEXTURE_UNITS;

	for(int i = 0; i < units; i++) {
		select_texture_unit(i);
		glMatrixMode(GL_TEXTURE);
		load_matrix_gl(tex_matrix[i]);
	}

	glMatrixMode(GL_PROJECTION);
	load_matrix_gl(proj_matrix);

	Matrix4x4 modelview = view_matrix * world_matrix;
	glMatrixMode(GL_MODELVIEW);
	load_matrix_gl(modelview);
}

Matrix4x4 create_projection_matrix(float fov, float aspect, float near_clip, float far_clip)
{
	float h = fov / 2.0f;
	float q = far_clip / (far_clip - near_clip);

	Matrix4x4 mat;
	mat[0][0] = 1.0 / tan(h * aspect);
	mat[1][1] = 1.0 / tan(h);
	mat[2][2] = q;
	mat[2][3] = -q * near_clip;
	mat[3][2] = 1.0f;
	return mat;
}

void load_matrix_transpose_arb(const Matrix4x4 &mat)
{
	glext::glLoadTransposeMatrixf(mat.opengl_matrix());
}

void load_matrix_transpose_manual(const Matrix4x4 &mat)
{
	Matrix4x4 tmat = mat.transposed();
	glLoadMatrixf(tmat.opengl_matrix());
}
