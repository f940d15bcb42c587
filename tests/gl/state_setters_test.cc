// Render-state setters as OpenGL sees them: stencil operations, texture
// units, filtering and addressing, combiners, materials and GPU program
// binding, plus a drawn texture checked on screen.
#define GL_GLEXT_PROTOTYPES 1

#include <stdint.h>

#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include "gl_scratch.h"
#include "gfx/color.h"
#include "log_capture.h"
#include "quelmar/gfx_prog.h"
#include "quelmar/material.h"
#include "quelmar/render_state.h"
#include "quelmar/shaders.h"
#include "quelmar/texman.h"
#include "quelmar/texture.h"

namespace {

using namespace quelmar_state;

class StateSettersTest : public ::testing::Test {
protected:
	// One 64 x 64 scratch context serves the whole suite, so GL state carries from test to test
	// and each test puts back what it changes.
	static void SetUpTestSuite() { ASSERT_TRUE(open_gl_scratch(64, 64)); }
	static void TearDownTestSuite() { close_gl_scratch(); }
};

GLint get_int(GLenum pname)
{
	// Starting at -1 means a query that writes nothing shows up as -1 in a failed expectation.
	GLint val = -1;
	glGetIntegerv(pname, &val);
	return val;
}

GLint tex_param(GLenum target, GLenum pname)
{
	GLint val = -1;
	// Reads from the texture bound to target on the active unit, so callers bind through
	// set_texture first.
	glGetTexParameteriv(target, pname, &val);
	return val;
}

GLint tex_env(GLenum pname)
{
	GLint val = -1;
	// Reads the texture environment of the currently active unit.
	glGetTexEnviv(GL_TEXTURE_ENV, pname, &val);
	return val;
}

// A 2 x 2 texture: red and green on top, blue and white below.
Texture *make_quad_texture()
{
	Buffer<unsigned int> pix;
	pix.width = pix.height = 2;
	pix.data = new unsigned int[4]{0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff};
	// With a size of -1 the texture has no frames and no GL name until set_pixel_data supplies the
	// pixels and their size.
	Texture *tex = new Texture(-1, -1, TEX_DIM_2D);
	tex->set_pixel_data(pix);
	return tex;
}

TEST_F(StateSettersTest, StencilOperationsKeepTheOtherTwo)
{
	// All three operations are reset first, so the checks below do not depend on what an earlier
	// test left.
	set_stencil_op(SOP_KEEP, SOP_KEEP, SOP_KEEP);
	set_stencil_pass_op(SOP_INC);
	EXPECT_EQ(get_int(GL_STENCIL_FAIL), GL_KEEP);
	EXPECT_EQ(get_int(GL_STENCIL_PASS_DEPTH_FAIL), GL_KEEP);
	EXPECT_EQ(get_int(GL_STENCIL_PASS_DEPTH_PASS), GL_INCR);

	set_stencil_fail_op(SOP_DEC);
	set_stencil_pass_zfail_op(SOP_INVERT);
	EXPECT_EQ(get_int(GL_STENCIL_FAIL), GL_DECR);
	EXPECT_EQ(get_int(GL_STENCIL_PASS_DEPTH_FAIL), GL_INVERT);
	EXPECT_EQ(get_int(GL_STENCIL_PASS_DEPTH_PASS), GL_INCR);

	// The reference waits for the next stencil function.
	set_stencil_func(CMP_ALWAYS);
	set_stencil_reference(5);
	EXPECT_EQ(get_int(GL_STENCIL_REF), 0);
	set_stencil_func(CMP_EQUAL);
	EXPECT_EQ(get_int(GL_STENCIL_REF), 5);
	EXPECT_EQ(get_int(GL_STENCIL_FUNC), GL_EQUAL);
	// Only the low eight bits are compared, because the returned mask may have more bits set than
	// the stencil buffer holds.
	EXPECT_EQ((GLuint)get_int(GL_STENCIL_VALUE_MASK) & 0xff, 0xffu);
	set_stencil_reference(0);
	// Puts the reference and function back to an always-pass test with reference 0.
	set_stencil_func(CMP_ALWAYS);
}

TEST_F(StateSettersTest, PassThroughSettersReachOpenGL)
{
	set_blend_func(BLEND_SRC_ALPHA, BLEND_ONE);
	EXPECT_EQ(get_int(GL_BLEND_SRC), GL_SRC_ALPHA);
	EXPECT_EQ(get_int(GL_BLEND_DST), GL_ONE);

	set_zfunc(CMP_EQUAL);
	EXPECT_EQ(get_int(GL_DEPTH_FUNC), GL_EQUAL);
	// Restores CMP_LESS, the depth test the later drawing tests run with.
	set_zfunc(CMP_LESS);

	set_zwrite(false);
	EXPECT_EQ(get_int(GL_DEPTH_WRITEMASK), GL_FALSE);
	set_zwrite(true);
	EXPECT_EQ(get_int(GL_DEPTH_WRITEMASK), GL_TRUE);

	set_wireframe(true);
	GLint modes[2];
	// GL_POLYGON_MODE returns the front mode and then the back mode, so both faces must follow
	// set_wireframe.
	glGetIntegerv(GL_POLYGON_MODE, modes);
	EXPECT_EQ(modes[0], GL_LINE);
	EXPECT_EQ(modes[1], GL_LINE);
	set_wireframe(false);
	glGetIntegerv(GL_POLYGON_MODE, modes);
	EXPECT_EQ(modes[0], GL_FILL);
	EXPECT_EQ(modes[1], GL_FILL);

	set_color_write(true, false, true, false);
	GLboolean mask[4];
	glGetBooleanv(GL_COLOR_WRITEMASK, mask);
	// The four entries are red, green, blue and alpha, in that order.
	EXPECT_TRUE(mask[0] && !mask[1] && mask[2] && !mask[3]);
	set_color_write(true, true, true, true);

	set_shading_mode(SHADING_FLAT);
	EXPECT_EQ(get_int(GL_SHADE_MODEL), GL_FLAT);
	set_shading_mode(SHADING_GOURAUD);

	set_ambient_light(Color(0.25f, 0.5f, 0.75f, 1.0f));
	GLfloat amb[4];
	glGetFloatv(GL_LIGHT_MODEL_AMBIENT, amb);
	EXPECT_FLOAT_EQ(amb[0], 0.25f);
	EXPECT_FLOAT_EQ(amb[2], 0.75f);

	// The pointer is never dereferenced; set_bump_light only stores it in bump_light, so an
	// arbitrary address is enough to compare.
	const Light *light = reinterpret_cast<const Light*>(0x40);  // only stored
	set_bump_light(light);
	EXPECT_EQ(bump_light, light);
	set_bump_light(0);
}

TEST_F(StateSettersTest, MaterialsSetTheFrontMaterial)
{
	struct Case { float alpha; GLenum pname; float expected[4]; };
	// A default Material gives white ambient and diffuse and black specular and emission, and its
	// alpha becomes the fourth component of all four.
	const Case cases[] = {
		{1.0f, GL_AMBIENT, {1, 1, 1, 1}},
		{1.0f, GL_DIFFUSE, {1, 1, 1, 1}},
		{1.0f, GL_SPECULAR, {0, 0, 0, 1}},
		{1.0f, GL_EMISSION, {0, 0, 0, 1}},
		{0.5f, GL_AMBIENT, {1, 1, 1, 0.5f}},
		{0.5f, GL_DIFFUSE, {1, 1, 1, 0.5f}},
		{0.5f, GL_SPECULAR, {0, 0, 0, 0.5f}},
		{0.5f, GL_EMISSION, {0, 0, 0, 0.5f}},
	};
	for(const Case &c : cases) {
		SCOPED_TRACE(c.alpha);
		Material mat;
		mat.alpha = c.alpha;
		set_material(mat);
		GLfloat v[4];
		glGetMaterialfv(GL_FRONT, c.pname, v);
		for(int i = 0; i < 4; i++) {
			EXPECT_FLOAT_EQ(v[i], c.expected[i]) << "parameter " << c.pname << " component " << i;
		}
	}

	// Built from a colour, the material's diffuse takes that colour, so its green component reads
	// back as 0.4.
	Material shiny(Color(0.2f, 0.4f, 0.6f));
	shiny.specular_power = 40.0f;
	set_material(shiny);
	GLfloat v[4];
	glGetMaterialfv(GL_FRONT, GL_SHININESS, v);
	EXPECT_FLOAT_EQ(v[0], 40.0f);
	glGetMaterialfv(GL_FRONT, GL_DIFFUSE, v);
	EXPECT_FLOAT_EQ(v[1], 0.4f);
	set_material(Material());
}

TEST_F(StateSettersTest, FilteringFollowsTheMipmapSwitch)
{
	struct Case { TextureFilteringType type; bool mipmaps; GLint mag, min; };
	// With mipmaps on, the minification filter picks a mipmap mode. With them off, it equals the
	// magnification filter, so trilinear falls back to plain linear.
	const Case cases[] = {
		{POINT_SAMPLING, true, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST},
		{POINT_SAMPLING, false, GL_NEAREST, GL_NEAREST},
		{BILINEAR_FILTERING, true, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST},
		{BILINEAR_FILTERING, false, GL_LINEAR, GL_LINEAR},
		{TRILINEAR_FILTERING, true, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR},
		{TRILINEAR_FILTERING, false, GL_LINEAR, GL_LINEAR},
	};
	Texture *tex = make_quad_texture();
	set_texture(0, tex);
	for(const Case &c : cases) {
		SCOPED_TRACE(::testing::Message() << "type " << c.type << " mipmaps " << c.mipmaps);
		// The switch is set before the filter because the filter setter reads it when it applies
		// the filter.
		set_mip_mapping(c.mipmaps);
		set_texture_filtering(0, c.type);
		EXPECT_EQ(tex_param(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), c.mag);
		EXPECT_EQ(tex_param(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), c.min);
	}
	// Restores the default mipmap switch for later tests.
	set_mip_mapping(true);
	delete_texture(tex);
	delete tex;
}

TEST_F(StateSettersTest, AddressingAndBorderFollowTheUnitsTarget)
{
	Texture *tex = make_quad_texture();
	// The cube map lives on the stack, so it is only released with delete_texture and never
	// deleted.
	Texture cube(4, 4, TEX_DIM_CUBE);

	set_texture(0, tex);
	// TEXADDR_CLAMP becomes GL_CLAMP_TO_EDGE and TEXADDR_WRAP becomes GL_REPEAT.
	set_texture_addressing(0, TEXADDR_CLAMP, TEXADDR_WRAP);
	EXPECT_EQ(tex_param(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
	EXPECT_EQ(tex_param(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T), GL_REPEAT);
	set_texture_border_color(0, Color(0.5f, 0.25f, 1.0f, 1.0f));
	GLfloat border[4];
	glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
	EXPECT_FLOAT_EQ(border[1], 0.25f);

	// Binding a cube map makes the unit's setters act on the cube target.
	set_texture(0, &cube);
	set_texture_addressing(0, TEXADDR_WRAP, TEXADDR_CLAMP);
	EXPECT_EQ(tex_param(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S), GL_REPEAT);
	EXPECT_EQ(tex_param(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
	// The 2D texture keeps its S clamp from before, so the cube-map call did not touch the 2D
	// target.
	EXPECT_EQ(tex_param(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);

	enable_texture_unit(0);
	// Enabling a unit enables only the target of the texture bound to it.
	EXPECT_TRUE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
	EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
	disable_texture_unit(0);
	EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP));

	// Unit 0 is given the 2D texture back before the cube map is released.
	set_texture(0, tex);
	delete_texture(&cube);
	delete_texture(tex);
	delete tex;
}

TEST_F(StateSettersTest, UnitsBeyondTheFirstNeedMultitexturing)
{
	// Both the multitexture flag and at least two units are required.
	if(!sys_caps.multitex || sys_caps.max_texture_units < 2) {
		GTEST_SKIP() << "no second texture unit";
	}
	Texture *tex = make_quad_texture();
	set_texture(1, tex);
	enable_texture_unit(1);
	// Enable flags and bindings belong to the active unit, so unit 1 is made active directly in
	// order to query it.
	glActiveTexture(GL_TEXTURE1);
	EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
	EXPECT_EQ(get_int(GL_TEXTURE_BINDING_2D), (GLint)tex->get_tex_id());
	glActiveTexture(GL_TEXTURE0);
	// Enabling unit 1 left unit 0 disabled.
	EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

	// A unit past the last one is left alone.
	enable_texture_unit(sys_caps.max_texture_units);
	EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

	disable_texture_unit(1);
	glActiveTexture(GL_TEXTURE1);
	EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
	// Returns to unit 0 through the library after the direct glActiveTexture calls.
	select_texture_unit(0);
	delete_texture(tex);
	delete tex;
}

TEST_F(StateSettersTest, CombinerSetup)
{
	// TOP_LERP maps to GL_INTERPOLATE over three sources and switches the unit's mode to
	// GL_COMBINE.
	set_texture_unit_color(0, TOP_LERP, TARG_TEXTURE, TARG_PREV, TARG_CONSTANT);
	EXPECT_EQ(tex_env(GL_TEXTURE_ENV_MODE), GL_COMBINE);
	EXPECT_EQ(tex_env(GL_COMBINE_RGB), GL_INTERPOLATE);
	EXPECT_EQ(tex_env(GL_SOURCE0_RGB), GL_TEXTURE);
	EXPECT_EQ(tex_env(GL_SOURCE1_RGB), GL_PREVIOUS);
	EXPECT_EQ(tex_env(GL_SOURCE2_RGB), GL_CONSTANT);

	// Without a third argument the third source stays as it was.
	set_texture_unit_color(0, TOP_MODULATE, TARG_COLOR, TARG_TEXTURE, TARG_NONE);
	EXPECT_EQ(tex_env(GL_COMBINE_RGB), GL_MODULATE);
	// TARG_COLOR maps to the primary (vertex) colour.
	EXPECT_EQ(tex_env(GL_SOURCE0_RGB), GL_PRIMARY_COLOR);
	EXPECT_EQ(tex_env(GL_SOURCE2_RGB), GL_CONSTANT);

	// The alpha combiner is set separately from the colour combiner; TOP_REPLACE uses only its
	// first source.
	set_texture_unit_alpha(0, TOP_REPLACE, TARG_PREV, TARG_TEXTURE, TARG_NONE);
	EXPECT_EQ(tex_env(GL_COMBINE_ALPHA), GL_REPLACE);
	EXPECT_EQ(tex_env(GL_SOURCE0_ALPHA), GL_PREVIOUS);
	EXPECT_EQ(tex_env(GL_SOURCE1_ALPHA), GL_TEXTURE);

	set_texture_constant(0, Color(0.0f, 1.0f, 0.5f, 0.25f));
	GLfloat col[4];
	glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, col);
	EXPECT_FLOAT_EQ(col[1], 1.0f);
	EXPECT_FLOAT_EQ(col[3], 0.25f);

	// The coordinate-replace flag is queried on the GL_POINT_SPRITE environment and is only tested
	// when point parameters are available.
	if(sys_caps.point_params) {
		set_point_sprite_coords(0, true);
		GLint replace = -1;
		glGetTexEnviv(GL_POINT_SPRITE, GL_COORD_REPLACE, &replace);
		EXPECT_EQ(replace, GL_TRUE);
		set_point_sprite_coords(0, false);
	}
	// Returns unit 0 to GL's default modulate mode.
	glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// Draws a screen-filling quad with the texture on unit 0 and reads the
// colours at the four quarters.
TEST_F(StateSettersTest, TextureAppearsUprightOnScreen)
{
	Texture *tex = make_quad_texture();
	glViewport(0, 0, 64, 64);
	// With identity world, view and projection, the quad's corners at -1 and 1 cover the 64 x 64
	// viewport exactly.
	set_matrix(XFORM_WORLD, Matrix4x4());
	set_matrix(XFORM_VIEW, Matrix4x4());
	set_matrix(XFORM_PROJECTION, Matrix4x4());
	load_xform_matrices();
	set_lighting(false);
	set_zbuffering(false);
	set_backface_culling(false);
	set_texture(0, tex);
	set_mip_mapping(false);  // the texture has no mipmaps
	set_texture_filtering(0, POINT_SAMPLING);
	// The switch is turned back on right away; it only needed to be off while the filter was set.
	set_mip_mapping(true);
	enable_texture_unit(0);
	// Replace mode writes the texel colour unchanged, so neither vertex colour nor lighting
	// affects the readback.
	glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

	glClear(GL_COLOR_BUFFER_BIT);
	glBegin(GL_QUADS);
	// Texture coordinate t runs from 0 at the bottom of the screen to 1 at the top. For red to
	// show at the top, the texture's first pixel row must sit at t near 1.
	glTexCoord2f(0, 0); glVertex2f(-1, -1);
	glTexCoord2f(1, 0); glVertex2f(1, -1);
	glTexCoord2f(1, 1); glVertex2f(1, 1);
	glTexCoord2f(0, 1); glVertex2f(-1, 1);
	glEnd();

	// glReadPixels counts y from the bottom, so y = 48 lies in the upper quarter. The colour is
	// packed as 0xRRGGBB.
	auto pixel = [](int x, int y) {
		unsigned char rgb[3];
		glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
		return (uint32_t)rgb[0] << 16 | rgb[1] << 8 | rgb[2];
	};
	// The image's top row is at the top of the screen.
	EXPECT_EQ(pixel(16, 48), 0xff0000u);  // top left: red
	EXPECT_EQ(pixel(48, 48), 0x00ff00u);  // top right: green
	EXPECT_EQ(pixel(16, 16), 0x0000ffu);  // bottom left: blue
	EXPECT_EQ(pixel(48, 16), 0xffffffu);  // bottom right: white

	// Puts back every setting this test changed, for the tests that follow.
	disable_texture_unit(0);
	glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
	set_lighting(true);
	set_zbuffering(true);
	set_backface_culling(true);
	delete_texture(tex);
	delete tex;
}

// ---- GPU program binding ----

const char *const green_src = "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";
// Its tint uniform is only given a value by tint_handler.
const char *const tint_src = "uniform vec4 tint;\nvoid main() { gl_FragColor = tint; }\n";
// nowhere is declared but never defined, so the source compiles and only linking fails.
const char *const unlinkable_src =
	"vec4 nowhere(vec4 v);\nvoid main() { gl_Position = nowhere(gl_Vertex); }\n";

GLint current_program()
{
	return get_int(GL_CURRENT_PROGRAM);
}

// The update handler receives only the program, so these globals record how many calls were made
// and on which program.
int handler_calls;
GfxProg *handler_prog;

// Sets its parameter the way update handlers do, through set_parameter.
void tint_handler(GfxProg *prog)
{
	handler_calls++;
	handler_prog = prog;
	// Magenta, which the centre pixel must read back as 255, 0, 255.
	prog->set_parameter("tint", Vector4(1, 0, 1, 1));
}

TEST_F(StateSettersTest, GfxProgramBinding)
{
	if(!sys_caps.glsl || !sys_caps.shader_objects) {
		GTEST_SKIP() << "no GLSL";
	}
	// As the shader kinds show, the first argument is the vertex shader and the second the pixel
	// shader; 0 leaves that stage empty.
	GfxProg green(0, add_shader_string(green_src, SHADER_KIND_PIXEL, "green"));
	GfxProg tint(0, add_shader_string(tint_src, SHADER_KIND_PIXEL, "tint"));
	GfxProg broken(add_shader_string(unlinkable_src, SHADER_KIND_VERTEX, "unlinkable"), 0);

	// Bound programs link on demand.
	set_gfx_program(&green);
	EXPECT_TRUE(green.is_linked());
	EXPECT_EQ(current_program(), (GLint)green.get_id());

	// A program that does not link leaves the previous one current.
	LogCapture cap;
	// The capture is created before the bind so that the link error is caught.
	set_gfx_program(&broken);
	EXPECT_TRUE(cap.contains("E: linking failed"));
	EXPECT_EQ(current_program(), (GLint)green.get_id());

	// The update handler runs at every binding, and the program it set
	// parameters on stays current for drawing.
	tint.set_update_handler(tint_handler);
	handler_calls = 0;
	set_gfx_program(&tint);
	// Binding the same program a second time still runs the handler, which gives the count of 2.
	set_gfx_program(&tint);
	EXPECT_EQ(handler_calls, 2);
	EXPECT_EQ(handler_prog, &tint);
	EXPECT_EQ(current_program(), (GLint)tint.get_id());

	// A quad drawn over the whole viewport, with no texture, is sampled at its centre, (32, 32).
	glViewport(0, 0, 64, 64);
	set_matrix(XFORM_WORLD, Matrix4x4());
	set_matrix(XFORM_VIEW, Matrix4x4());
	set_matrix(XFORM_PROJECTION, Matrix4x4());
	load_xform_matrices();
	set_zbuffering(false);
	set_backface_culling(false);
	glClear(GL_COLOR_BUFFER_BIT);
	glBegin(GL_QUADS);
	glVertex2f(-1, -1);
	glVertex2f(1, -1);
	glVertex2f(1, 1);
	glVertex2f(-1, 1);
	glEnd();
	unsigned char rgb[3];
	glReadPixels(32, 32, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
	EXPECT_EQ(rgb[0], 255);
	EXPECT_EQ(rgb[1], 0);
	EXPECT_EQ(rgb[2], 255);

	// Binding 0 leaves no program current, and drawing returns to fixed function.
	set_gfx_program(0);
	EXPECT_EQ(current_program(), 0);
	set_zbuffering(true);
	set_backface_culling(true);
}

}  // namespace
