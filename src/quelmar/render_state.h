// Render state and transforms: every render-state change of the engine goes
// through these thin functions over fixed-function OpenGL. The engine keeps
// the world, view, projection and texture matrices itself and hands them to
// OpenGL only when something is drawn (load_xform_matrices).
//
// The enumerations carry the OpenGL constants themselves, so most setters
// pass their argument straight through; any other constant of the same
// family may be passed the same way.
//
// All functions need the GL context current and run on the main thread.
#ifndef QUELMAR_RENDER_STATE_H_
#define QUELMAR_RENDER_STATE_H_

#include <GL/gl.h>

#include "gfx/color.h"
#include "math/matrix.h"
#include "quelmar/sys_caps.h"

class BaseCamera;
class GfxProg;
class Light;
class Material;
class Texture;

// Shared engine state, readable by everyone.
namespace quelmar_state {

extern SysCaps sys_caps;             // written by capability detection and start_gl only
extern Matrix4x4 world_matrix;       // object to world
extern Matrix4x4 view_matrix;        // world to eye
extern Matrix4x4 inv_view_matrix;    // inverse of view_matrix, kept by set_matrix
extern BaseCamera *view_mat_camera;  // camera that set the view; null after any other view change
extern Matrix4x4 proj_matrix;        // projection
extern const Light *bump_light;      // light used for bump mapping

}  // namespace quelmar_state

// ---- enumerations ----

enum PrimitiveType {
	POINT_LIST = GL_POINTS,
	LINE_LIST = GL_LINES,
	LINE_STRIP = GL_LINE_STRIP,
	TRIANGLE_LIST = GL_TRIANGLES,
	TRIANGLE_STRIP = GL_TRIANGLE_STRIP,
	TRIANGLE_FAN = GL_TRIANGLE_FAN,
	QUAD_LIST = GL_QUADS
};

enum BlendingFactor {
	BLEND_ZERO = GL_ZERO,
	BLEND_ONE = GL_ONE,
	BLEND_SRC_COLOR = GL_SRC_COLOR,
	BLEND_ONE_MINUS_SRC_COLOR = GL_ONE_MINUS_SRC_COLOR,
	BLEND_SRC_ALPHA = GL_SRC_ALPHA,
	BLEND_ONE_MINUS_SRC_ALPHA = GL_ONE_MINUS_SRC_ALPHA,
	BLEND_DST_ALPHA = GL_DST_ALPHA,
	BLEND_ONE_MINUS_DST_ALPHA = GL_ONE_MINUS_DST_ALPHA,
	BLEND_DST_COLOR = GL_DST_COLOR,
	BLEND_ONE_MINUS_DST_COLOR = GL_ONE_MINUS_DST_COLOR,
	BLEND_SRC_ALPHA_SATURATE = GL_SRC_ALPHA_SATURATE
};

// Depth and stencil comparison functions.
enum CmpFunc {
	CMP_NEVER = GL_NEVER,
	CMP_LESS = GL_LESS,
	CMP_EQUAL = GL_EQUAL,
	CMP_LEQUAL = GL_LEQUAL,
	CMP_GREATER = GL_GREATER,
	CMP_NOTEQUAL = GL_NOTEQUAL,
	CMP_GEQUAL = GL_GEQUAL,
	CMP_ALWAYS = GL_ALWAYS
};

enum StencilOp {
	SOP_KEEP = GL_KEEP,
	SOP_ZERO = GL_ZERO,
	SOP_REPLACE = GL_REPLACE,
	SOP_INC = GL_INCR,
	SOP_DEC = GL_DECR,
	SOP_INVERT = GL_INVERT
};

// Texture combiner operations (texture environment combine).
enum TextureBlendFunction {
	TOP_REPLACE = 0x1E01,     // GL_REPLACE
	TOP_MODULATE = 0x2100,    // GL_MODULATE
	TOP_ADD = 0x0104,         // GL_ADD
	TOP_ADD_SIGNED = 0x8574,  // GL_ADD_SIGNED_ARB
	TOP_LERP = 0x8575,        // GL_INTERPOLATE_ARB
	TOP_SUBTRACT = 0x84E7,    // GL_SUBTRACT_ARB
	TOP_DOT3 = 0x86AE         // GL_DOT3_RGB_ARB
};

// Texture combiner sources.
enum TextureBlendArgument {
	TARG_TEXTURE = 0x1702,   // GL_TEXTURE
	TARG_CONSTANT = 0x8576,  // GL_CONSTANT_ARB
	TARG_COLOR = 0x8577,     // GL_PRIMARY_COLOR_ARB
	TARG_PREV = 0x8578,      // GL_PREVIOUS_ARB
	TARG_NONE = 0x8579       // not an OpenGL value: no third argument
};

enum TextureAddressing {
	TEXADDR_WRAP = 0x2901,   // GL_REPEAT
	TEXADDR_CLAMP = 0x812F   // GL_CLAMP_TO_EDGE
};

enum TextureFilteringType {
	POINT_SAMPLING = 0,
	BILINEAR_FILTERING = 1,
	TRILINEAR_FILTERING = 2
};

enum ShadeMode {
	SHADING_FLAT = GL_FLAT,
	SHADING_GOURAUD = GL_SMOOTH
};

enum FaceOrder {
	ORDER_CW = GL_CW,
	ORDER_CCW = GL_CCW
};

// Fixed to int: the setters and getters take any number and handle the
// ones outside the list, which must then be valid values.
enum TransformType : int {
	XFORM_WORLD = 0,
	XFORM_VIEW = 1,
	XFORM_PROJECTION = 2,
	XFORM_TEXTURE = 3
};

// Number of texture units whose matrix and target the engine records.
const int MAX_TEXTURE_UNITS = 8;
// Number of texture units whose coordinate-set index is recorded.
const int MAX_COORD_INDEX_UNITS = 5;

// ---- switches: glEnable / glDisable of one capability ----

void set_lighting(bool enable);
void set_zbuffering(bool enable);
void set_alpha_blending(bool enable);
void set_backface_culling(bool enable);
void set_auto_normalize(bool enable);
void set_stencil_buffering(bool enable);
// Vertex colours drive the material (colour material).
void use_vertex_colors(bool enable);
// Does nothing without the point-sprite capability.
void set_point_sprites(bool enable);

// ---- pass-through setters ----

// The primitive the draw functions use.
void set_primitive_type(PrimitiveType pt);
PrimitiveType get_primitive_type();
void set_front_face(FaceOrder order);

// Viewport in pixels.
void set_viewport(unsigned int x, unsigned int y, unsigned int w, unsigned int h);
// Viewport in fractions of the window: x and w times its width, y and h
// times its height, each truncated toward zero.
void set_viewport_norm(float x, float y, float w, float h);

// ---- texture units ----

// Makes unit u current for server and client state; nothing without
// multitexturing.
void select_texture_unit(int u);
// Which of the vertex's texture-coordinate sets (0 or 1) unit u reads;
// units outside 0 to 4 are ignored.
void set_texture_coord_index(int u, int set);
// The coordinate set of unit u, 0 for a unit outside 0 to 4.
int get_texture_coord_index(int u);
// Every unit back to coordinate set 0 and the 2D target.
void reset_texture_unit_records();

// ---- depth, stencil, blending and rasterisation ----

void set_blend_func(BlendingFactor src, BlendingFactor dst);
void set_zfunc(CmpFunc func);
void set_zwrite(bool enable);

// Stored; takes effect at the next set_stencil_func.
void set_stencil_reference(unsigned int ref);
// Stencil test against the stored reference, comparing all bits.
void set_stencil_func(CmpFunc func);
// The operations on stencil failure, depth failure and pass; each is
// stored, so the single-operation setters below keep the other two.
void set_stencil_op(StencilOp fail, StencilOp zfail, StencilOp pass);
void set_stencil_fail_op(StencilOp op);
void set_stencil_pass_zfail_op(StencilOp op);
void set_stencil_pass_op(StencilOp op);

// Both faces as lines, or filled.
void set_wireframe(bool enable);
void set_color_write(bool r, bool g, bool b, bool a);
void set_shading_mode(ShadeMode mode);

// ---- lighting and materials ----

// The global ambient light.
void set_ambient_light(const Color &col);
// Applies the material's lighting colours and shininess.
void set_material(const Material &mat);
// The light that bump mapping lights with (quelmar_state::bump_light).
void set_bump_light(const Light *light);

// ---- textures ----

// Whether set_texture_filtering picks mip-mapped minification; true at start.
void set_mip_mapping(bool enable);

// Enable or disable the target last bound on unit u. Only unit 0 without
// multitexturing, and only units the hardware has.
void enable_texture_unit(int u);
void disable_texture_unit(int u);
// Binds the texture's active frame on unit u and records its target for
// the unit; null unbinds the unit's target.
void set_texture(int u, const Texture *tex);

// Texture combiner of unit u for colour or alpha: the operation on up to
// three sources; TARG_NONE leaves the third source as it is.
void set_texture_unit_color(int u, TextureBlendFunction op, TextureBlendArgument arg1,
		TextureBlendArgument arg2, TextureBlendArgument arg3 = TARG_NONE);
void set_texture_unit_alpha(int u, TextureBlendFunction op, TextureBlendArgument arg1,
		TextureBlendArgument arg2, TextureBlendArgument arg3 = TARG_NONE);
// The combiner constant (TARG_CONSTANT) of unit u.
void set_texture_constant(int u, const Color &col);

// These three act on the texture bound on the current unit, with the
// target recorded for unit u; they do not select u.
void set_texture_addressing(int u, TextureAddressing s, TextureAddressing t);
void set_texture_filtering(int u, TextureFilteringType filter);
// Binds a 2D tex to unit 0 and reads it with filter (GL_NEAREST or
// GL_LINEAR) both up close and from afar, whatever the mip-mapping switch:
// a picture laid over the frame texel for pixel reads the same nearest,
// for less on a software rasterizer.
void set_texture_read_filter(Texture *tex, GLint filter);
void set_texture_border_color(int u, const Color &col);

// Point-sprite texture-coordinate replacement on unit u; needs the
// point-parameter capability.
void set_point_sprite_coords(int u, bool replace);

// ---- GPU programs ----

// Makes the program current, linking it first if needed (nothing is bound
// when that fails, and the previous program stays current), then calls its
// update handler. Null unbinds any program. Does nothing without GLSL.
void set_gfx_program(GfxProg *prog);

// ---- transforms ----

// World, view, projection or texture matrix (unit matters for texture
// only; units outside 0 to 7 are ignored). Setting the view also updates
// its inverse and clears view_mat_camera. Other types do nothing.
void set_matrix(TransformType type, const Matrix4x4 &mat, int unit = 0);
// A copy of the world, view or texture matrix; any other type gives the
// projection. Identity for a texture unit outside 0 to 7.
Matrix4x4 get_matrix(TransformType type, int unit = 0);

// Loads the texture matrices of the units in use, the projection and
// view x world into OpenGL, leaving the model-view stack current.
void load_xform_matrices();

// Perspective projection with the diagonal 1 / tan(fov/2 * aspect),
// 1 / tan(fov/2), q = far / (far - near) and 1, -q near in row 3 column 4
// and 1 in row 4 column 3: clip w is eye z plus w, so the near plane maps
// to depth 0 and the far plane to far / (far + 1).
Matrix4x4 create_projection_matrix(float fov, float aspect, float near_clip, float far_clip);

// The width over the height of the frame being made (the window, or the
// picture the show is drawn into), from the parameters in force; 0 before
// there is one.
float get_frame_aspect();

// A projection made for pictures of lens_aspect, fitted to a frame of
// frame_aspect without distortion: on a wider frame the horizontal view
// widens and the vertical one stays, on a narrower frame the vertical view
// widens and the horizontal one stays. Either way the lens's own picture
// is the middle of the frame, unchanged. Frames within a thousandth of the
// lens's shape, and unknown ones (0), leave proj as it is.
Matrix4x4 fit_projection_to_frame(const Matrix4x4 &proj, float lens_aspect, float frame_aspect);

// Loads an engine matrix (row-major) into the current OpenGL matrix stack.
// start_gl points it at one of the two variants below.
extern void (*load_matrix_gl)(const Matrix4x4 &mat);
// Through glLoadTransposeMatrixfARB.
void load_matrix_transpose_arb(const Matrix4x4 &mat);
// Transposes a copy and loads it with glLoadMatrixf.
void load_matrix_transpose_manual(const Matrix4x4 &mat);

#endif  // QUELMAR_RENDER_STATE_H_
