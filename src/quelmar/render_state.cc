/*
 * Wraps fixed-function OpenGL state behind small setters, and keeps records of the values that are
 * applied later or read back. The world, view, projection and texture matrices are only stored
 * when set; they reach OpenGL together in load_xform_matrices. The stencil reference takes effect
 * at set_stencil_func, and the mipmapping switch at set_texture_filtering, so each must be set
 * before its consumer is called. Every texture-unit call selects its unit first, and that
 * selection depends on sys_caps.multitex. The target last bound on each unit is recorded, so
 * enabling, disabling and parameter calls act on that target.
 */
#include "quelmar/render_state.h"

#include <math.h>

#include <GL/glext.h>

#include "quelmar/gfx_context.h"
#include "quelmar/gfx_prog.h"
#include "quelmar/glext.h"
#include "quelmar/material.h"
#include "quelmar/texture.h"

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

// Defaults to transposing on the CPU; load_matrix_transpose_arb is the other loader with the same
// signature.
void (*load_matrix_gl)(const Matrix4x4 &mat) = load_matrix_transpose_manual;

namespace {

// ---- module state ----

Matrix4x4 tex_matrix[MAX_TEXTURE_UNITS];
PrimitiveType primitive_type = TRIANGLE_LIST;
// Kept here only; a new reference changes nothing in OpenGL until the next set_stencil_func.
unsigned int stencil_ref;
// OpenGL's own initial operations, so that setting one of them first
// issues valid values for the other two.
StencilOp stencil_fail = SOP_KEEP;
StencilOp stencil_pzfail = SOP_KEEP;
StencilOp stencil_pass = SOP_KEEP;
// Read only by set_texture_filtering, so a change shows in the min filters it issues afterwards.
bool mipmapping = true;
// Recorded only; OpenGL never sees these, and callers read them back through
// get_texture_coord_index.
int coord_index[MAX_COORD_INDEX_UNITS];
// reset_texture_unit_records puts every entry back to 2D.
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

// Units that can be enabled: unit 0 always, others with multitexturing
// and within the hardware's count.
bool usable_tex_unit(int u)
{
	if(!valid_tex_unit(u)) return false;
	// For example, with multitexturing and max_texture_units at 4, units 0 to 3 pass and unit 5
	// fails; without multitexturing only unit 0 passes.
	return u == 0 || (sys_caps.multitex && u < sys_caps.max_texture_units);
}

// The target last bound on unit u; 2D for a unit out of range.
GLenum unit_target(int u)
{
	return valid_tex_unit(u) ? ttype[u] : GL_TEXTURE_2D;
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

// Without point sprite support this does nothing, so the switch is silently kept off.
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
	// Fractions of the frame size; for example, x 0.5 on a 1024-pixel-wide frame starts at pixel
	// 512, and products are truncated toward zero.
	glViewport((int)(x * gp->x), (int)(y * gp->y), (int)(w * gp->x), (int)(h * gp->y));
}

// ---- texture units ----

void select_texture_unit(int u)
{
	// Returns without touching OpenGL, so the calls that follow act on whichever unit is already
	// active.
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

// ---- depth, stencil, blending and rasterisation ----

void set_blend_func(BlendingFactor src, BlendingFactor dst)
{
	glBlendFunc(src, dst);
}

void set_zfunc(CmpFunc func)
{
	glDepthFunc(func);
}

void set_zwrite(bool enable)
{
	glDepthMask(enable ? GL_TRUE : GL_FALSE);
}

void set_stencil_reference(unsigned int ref)
{
	stencil_ref = ref;
}

void set_stencil_func(CmpFunc func)
{
	// The stored reference is sent with a mask covering all bits.
	glStencilFunc(func, stencil_ref, 0xffffffff);
}

void set_stencil_op(StencilOp fail, StencilOp zfail, StencilOp pass)
{
	stencil_fail = fail;
	stencil_pzfail = zfail;
	stencil_pass = pass;
	// All three are stored so that the single-operation setters below can send the other two
	// unchanged.
	glStencilOp(stencil_fail, stencil_pzfail, stencil_pass);
}

void set_stencil_fail_op(StencilOp op)
{
	set_stencil_op(op, stencil_pzfail, stencil_pass);
}

void set_stencil_pass_zfail_op(StencilOp op)
{
	set_stencil_op(stencil_fail, op, stencil_pass);
}

void set_stencil_pass_op(StencilOp op)
{
	set_stencil_op(stencil_fail, stencil_pzfail, op);
}

void set_wireframe(bool enable)
{
	glPolygonMode(GL_FRONT_AND_BACK, enable ? GL_LINE : GL_FILL);
}

void set_color_write(bool r, bool g, bool b, bool a)
{
	glColorMask(r, g, b, a);
}

void set_shading_mode(ShadeMode mode)
{
	glShadeModel(mode);
}

// ---- lighting and materials ----

void set_ambient_light(const Color &col)
{
	GLfloat amb[] = {col.r, col.g, col.b, col.a};
	glLightModelfv(GL_LIGHT_MODEL_AMBIENT, amb);
}

void set_material(const Material &mat)
{
	mat.set_glmaterial();
}

void set_bump_light(const Light *light)
{
	bump_light = light;
}

// ---- textures ----

void set_mip_mapping(bool enable)
{
	mipmapping = enable;
}

void enable_texture_unit(int u)
{
	if(!usable_tex_unit(u)) return;
	select_texture_unit(u);
	glEnable(ttype[u]);
}

void disable_texture_unit(int u)
{
	if(!usable_tex_unit(u)) return;
	select_texture_unit(u);
	glDisable(ttype[u]);
}

void set_texture(int u, const Texture *tex)
{
	select_texture_unit(u);
	if(!tex) {
		// Unbinding uses the unit's recorded target and leaves that record as it was.
		if(valid_tex_unit(u)) glBindTexture(ttype[u], 0);
		return;
	}
	glBindTexture(tex->get_type(), tex->get_tex_id());
	if(valid_tex_unit(u)) {
		// Recording the bound texture's type (a cube map, say) makes a later enable or disable of
		// this unit switch that same target.
		ttype[u] = tex->get_type();
	}
}

void set_texture_unit_color(int u, TextureBlendFunction op, TextureBlendArgument arg1,
		TextureBlendArgument arg2, TextureBlendArgument arg3)
{
	select_texture_unit(u);
	glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
	glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, op);
	glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, arg1);
	glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, arg2);
	// A two-argument operation leaves the third source as a previous call set it.
	if(arg3 != TARG_NONE) {
		glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB_ARB, arg3);
	}
}

void set_texture_unit_alpha(int u, TextureBlendFunction op, TextureBlendArgument arg1,
		TextureBlendArgument arg2, TextureBlendArgument arg3)
{
	select_texture_unit(u);
	glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
	glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, op);
	glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, arg1);
	glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_ARB, arg2);
	if(arg3 != TARG_NONE) {
		glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_ALPHA_ARB, arg3);
	}
}

void set_texture_constant(int u, const Color &col)
{
	select_texture_unit(u);
	GLfloat color[] = {col.r, col.g, col.b, col.a};
	glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
}

void set_texture_addressing(int u, TextureAddressing s, TextureAddressing t)
{
	// Parameters apply to the texture bound on the currently active unit; u only picks the target,
	// and nothing is selected here.
	GLenum target = unit_target(u);
	glTexParameteri(target, GL_TEXTURE_WRAP_S, s);
	glTexParameteri(target, GL_TEXTURE_WRAP_T, t);
}

void set_texture_filtering(int u, TextureFilteringType filter)
{
	GLenum target = unit_target(u);
	GLint mag, min;
	switch(filter) {
	case POINT_SAMPLING:
		mag = GL_NEAREST;
		// With mipmapping on, point sampling picks the nearest texel from the nearest mipmap
		// level; with it off, the min filter has no mipmap term.
		min = mipmapping ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
		break;
	case BILINEAR_FILTERING:
		mag = GL_LINEAR;
		min = mipmapping ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
		break;
	default:
		mag = GL_LINEAR;
		min = mipmapping ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
		break;
	}
	glTexParameteri(target, GL_TEXTURE_MAG_FILTER, mag);
	glTexParameteri(target, GL_TEXTURE_MIN_FILTER, min);
}

void set_texture_read_filter(Texture *tex, GLint filter)
{
	set_texture(0, tex);
	// Always the 2D target, whatever type tex has.
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

void set_texture_border_color(int u, const Color &col)
{
	GLfloat color[] = {col.r, col.g, col.b, col.a};
	glTexParameterfv(unit_target(u), GL_TEXTURE_BORDER_COLOR, color);
}

void set_point_sprite_coords(int u, bool replace)
{
	if(!sys_caps.point_params) return;
	select_texture_unit(u);
	glTexEnvi(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, replace ? GL_TRUE : GL_FALSE);
}

// ---- GPU programs ----

void set_gfx_program(GfxProg *prog)
{
	if(!sys_caps.glsl || !sys_caps.shader_objects) return;

	if(!prog) {
		glext::glUseProgramObject(0);
		return;
	}
	// Linked on first use; if linking fails, the function returns, so whatever program was current
	// stays current.
	if(!prog->is_linked()) {
		prog->link();
		if(!prog->is_linked()) return;
	}

	unsigned int id = prog->get_id();
	glext::glUseProgramObject(id);
	if(GfxProg::UpdateHandler handler = prog->get_update_handler()) {
		handler(prog);
		// Handlers set parameters with set_parameter, which leaves no
		// program current: the program must still be current to draw.
		glext::glUseProgramObject(id);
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
		// The inverse is recomputed on every set, and the camera record is cleared because the
		// matrix was given directly.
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

	// The world matrix acts on vertices first, then the view matrix.
	Matrix4x4 modelview = view_matrix * world_matrix;
	glMatrixMode(GL_MODELVIEW);
	load_matrix_gl(modelview);
}

Matrix4x4 create_projection_matrix(float fov, float aspect, float near_clip, float far_clip)
{
	float h = fov / 2.0f;
	// Maps depth so that z at the near plane gives 0 and z at the far plane gives 1 after the
	// divide by w = z. With near 1 and far 101, q is 1.01: at z = 101, 1.01·101 − 1.01 = 101, and
	// 101 / 101 = 1.
	float q = far_clip / (far_clip - near_clip);

	Matrix4x4 mat;
	mat[0][0] = 1.0 / tan(h * aspect);
	mat[1][1] = 1.0 / tan(h);
	mat[2][2] = q;
	mat[2][3] = -q * near_clip;
	mat[3][2] = 1.0f;
	return mat;
}

float get_frame_aspect()
{
	const GraphicsInitParameters *gp = get_graphics_init_parameters();
	// 0 when the frame size is unknown, which fit_projection_to_frame treats as no change.
	return gp->x > 0 && gp->y > 0 ? (float)gp->x / (float)gp->y : 0.0f;
}

Matrix4x4 fit_projection_to_frame(const Matrix4x4 &proj, float lens_aspect, float frame_aspect)
{
	// Non-positive or NaN aspects, or ratios within 0.1% of each other, return the matrix as it
	// is.
	if(!(frame_aspect > 0.0f) || !(lens_aspect > 0.0f) ||
			fabsf(frame_aspect / lens_aspect - 1.0f) < 1e-3f) {
		return proj;
	}
	Matrix4x4 fitted = proj;
	if(frame_aspect > lens_aspect) {
		// For example, a 4:3 lens in a 16:9 frame gives squeeze 1.333 / 1.778 = 0.75. The x row
		// shrinks by a quarter, so the picture keeps its proportions inside the wider frame.
		float squeeze = lens_aspect / frame_aspect;
		for(int c = 0; c < 4; c++) fitted[0][c] *= squeeze;
	} else {
		float squeeze = frame_aspect / lens_aspect;
		for(int c = 0; c < 4; c++) fitted[1][c] *= squeeze;
	}
	return fitted;
}

void load_matrix_transpose_arb(const Matrix4x4 &mat)
{
	glext::glLoadTransposeMatrixf(mat.opengl_matrix());
}

void load_matrix_transpose_manual(const Matrix4x4 &mat)
{
	// glLoadMatrixf reads column-major data, so the matrix is transposed on the CPU first; the ARB
	// loader has OpenGL do the transpose.
	Matrix4x4 tmat = mat.transposed();
	glLoadMatrixf(tmat.opengl_matrix());
}
