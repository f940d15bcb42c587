// Objects drawn on a real context: culling against the frustum (with the
// bounding volume's early stop and children, and node children), blending
// from the material, texture units set up and taken down again, dot3 bump
// mapping moving the other textures up, cube environment maps, the GPU
// program, the rasterisation switches and the normals and outline drawn
// after the mesh.
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>

#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include "frame_pixels.h"
#include "gl_scratch.h"
#include "math/vmath.h"
#include "quelmar/camera.h"
#include "quelmar/draw.h"
#include "quelmar/gfx_prog.h"
#include "quelmar/glext.h"
#include "quelmar/light.h"
#include "quelmar/object.h"
#include "quelmar/primitives.h"
#include "quelmar/render_state.h"
#include "quelmar/shaders.h"
#include "quelmar/texman.h"
#include "quelmar/texture.h"

namespace {

const int win = 128;
const int mid = win / 2;
const uint32_t black = 0, red = 0xff0000, green = 0x00ff00, blue = 0x0000ff;

class ObjectTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() { ASSERT_TRUE(open_gl_scratch(win, win)); }
	static void TearDownTestSuite() { close_gl_scratch(); }

	// The eye at the origin looking down +z, a square window, no lights
	// and no ambient light: a lit object shows exactly its emission.
	void SetUp() override
	{
		master_render_mode = 0xFFFF;
		set_matrix(XFORM_WORLD, Matrix4x4());
		set_matrix(XFORM_VIEW, Matrix4x4());
		set_matrix(XFORM_PROJECTION, create_projection_matrix(quarter_pi, 1.0f, 1.0f, 100.0f));
		for(int i = 0; i < 8; i++) glDisable(GL_LIGHT0 + i);
		set_ambient_light(Color(0, 0, 0, 1));
		set_lighting(true);
		set_alpha_blending(false);
		clear(Color(0, 0, 0, 1));
		clear_zbuffer_stencil(1.0f, 0);
	}

	void TearDown() override { master_render_mode = 0xFFFF; }
};

// A material that shows as col whatever the lights: emission only, with
// the opacity given.
Material emissive(const Color &col, float alpha = 1.0f)
{
	Material mat(Color(0, 0, 0, 1));
	mat.emissive_color = col;
	mat.alpha = alpha;
	return mat;
}

// A 4 x 4 texture of one 0xAARRGGBB colour, owned by the texture manager.
Texture *solid_texture(uint32_t argb)
{
	Buffer<unsigned int> pixels;
	pixels.width = pixels.height = 4;
	pixels.data = new unsigned int[16];
	for(int i = 0; i < 16; i++) pixels.data[i] = argb;
	Texture *tex = new Texture(4, 4, TEX_DIM_2D);
	tex->set_pixel_data(pixels);
	add_texture(tex);
	return tex;
}

// A cube map with one colour per face, in face order.
Texture *face_cube(const uint32_t *face_rgb)
{
	Texture *tex = new Texture(4, 4, TEX_DIM_CUBE);
	for(int f = 0; f < 6; f++) {
		Buffer<unsigned int> pixels;
		pixels.width = pixels.height = 4;
		pixels.data = new unsigned int[16];
		for(int i = 0; i < 16; i++) pixels.data[i] = 0xff000000 | face_rgb[f];
		tex->set_pixel_data(pixels, cube_faces[f]);
	}
	add_texture(tex);
	return tex;
}

int channel(uint32_t rgb, int shift)
{
	return (rgb >> shift) & 0xff;
}

// Pixels whose colour is within tol of rgb in each channel.
int count_near(const FramePixels &fp, uint32_t rgb, int tol)
{
	int n = 0;
	for(int y = 0; y < fp.height; y++) {
		for(int x = 0; x < fp.width; x++) {
			uint32_t c = fp.rgb(x, y);
			bool near = true;
			for(int s = 0; s < 24; s += 8) {
				if(abs(channel(c, s) - channel(rgb, s)) > tol) near = false;
			}
			if(near) n++;
		}
	}
	return n;
}

::testing::AssertionResult colour_near(uint32_t got, uint32_t want, int tol = 3)
{
	for(int s = 0; s < 24; s += 8) {
		if(abs(channel(got, s) - channel(want, s)) > tol) {
			return ::testing::AssertionFailure() << std::hex << "0x" << got << " is not 0x" << want;
		}
	}
	return ::testing::AssertionSuccess();
}

// The render state an object draw may touch, as one comparable list.
std::vector<double> gl_state_snapshot()
{
	std::vector<double> s;
	const GLenum caps[] = {
		GL_BLEND, GL_CULL_FACE, GL_NORMALIZE, GL_COLOR_MATERIAL, GL_LIGHTING,
		GL_LINE_SMOOTH, GL_DEPTH_TEST
	};
	for(GLenum cap : caps) s.push_back(glIsEnabled(cap));
	GLint v[2];
	glGetIntegerv(GL_DEPTH_WRITEMASK, v);
	s.push_back(v[0]);
	glGetIntegerv(GL_POLYGON_MODE, v);
	s.push_back(v[0]);
	s.push_back(v[1]);
	glGetIntegerv(GL_SHADE_MODEL, v);
	s.push_back(v[0]);
	glGetIntegerv(GL_BLEND_SRC, v);
	s.push_back(v[0]);
	glGetIntegerv(GL_BLEND_DST, v);
	s.push_back(v[0]);
	for(int u = 0; u < 4; u++) {
		select_texture_unit(u);
		s.push_back(glIsEnabled(GL_TEXTURE_2D));
		s.push_back(glIsEnabled(GL_TEXTURE_CUBE_MAP));
		s.push_back(glIsEnabled(GL_TEXTURE_GEN_S));
		glGetIntegerv(GL_TEXTURE_BINDING_2D, v);
		s.push_back(v[0]);
		Matrix4x4 tm = get_matrix(XFORM_TEXTURE, u);
		for(int i = 0; i < 16; i++) s.push_back(tm.opengl_matrix()[i]);
		s.push_back(get_texture_coord_index(u));
	}
	select_texture_unit(0);
	Matrix4x4 world = get_matrix(XFORM_WORLD);
	for(int i = 0; i < 16; i++) s.push_back(world.opengl_matrix()[i]);
	return s;
}

struct UnitState {
	bool enabled;             // any target
	bool texgen;              // any of S, T, R
	bool identity_gl_matrix;
	bool identity_matrix;     // the engine's record
	GLint wrap_s, wrap_t;     // of the 2D texture bound there
	GLint binding_2d, binding_cube;
};

UnitState unit_state(int u)
{
	UnitState st;
	select_texture_unit(u);
	st.enabled = glIsEnabled(GL_TEXTURE_2D) || glIsEnabled(GL_TEXTURE_CUBE_MAP);
	st.texgen = glIsEnabled(GL_TEXTURE_GEN_S) || glIsEnabled(GL_TEXTURE_GEN_T) ||
		glIsEnabled(GL_TEXTURE_GEN_R);
	float m[16];
	glGetFloatv(GL_TEXTURE_MATRIX, m);
	st.identity_gl_matrix = Matrix4x4(m[0], m[4], m[8], m[12], m[1], m[5], m[9], m[13],
			m[2], m[6], m[10], m[14], m[3], m[7], m[11], m[15]) == Matrix4x4();
	st.identity_matrix = get_matrix(XFORM_TEXTURE, u) == Matrix4x4();
	glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &st.wrap_s);
	glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &st.wrap_t);
	glGetIntegerv(GL_TEXTURE_BINDING_2D, &st.binding_2d);
	glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &st.binding_cube);
	select_texture_unit(0);
	return st;
}

TEST_F(ObjectTest, SphereRendersAfterConstruction)
{
	ObjSphere sphere(1.0f, 8);
	sphere.set_material(emissive(Color(0, 1, 0)));
	sphere.set_position(Vector3(0, 0, 5), LOCAL_PRS_TIME);
	// Drawing directly ignores the hidden flag, which only the scene reads.
	sphere.set_hidden(true);

	EXPECT_EQ(sphere.get_bounding_volume(), nullptr);
	EXPECT_TRUE(sphere.render(0));
	EXPECT_NE(sphere.get_bounding_volume(), nullptr);

	FramePixels fp = read_frame();
	EXPECT_EQ(fp.rgb(mid, mid), green);
	EXPECT_EQ(fp.rgb(2, 2), black);
	EXPECT_EQ(fp.rgb(win - 3, win - 3), black);
	// About 31 pixels across the radius: a disc of some 3000 pixels.
	EXPECT_GT(fp.count(green), 2000);
}

TEST_F(ObjectTest, ObjectBehindTheCameraIsNotDrawnAndChangesNothing)
{
	ObjSphere sphere(1.0f, 6);
	Material mat = emissive(Color(1, 1, 1), 0.5f);
	mat.set_texture(solid_texture(0xffff0000), TEXSLOT_BASE);
	mat.set_texture(solid_texture(0xffffffff), TEXSLOT_DETAIL);
	mat.wireframe = true;
	mat.two_sided = true;
	mat.shading = SHADING_FLAT;
	sphere.set_material(mat);
	sphere.set_zwrite(false);
	sphere.set_use_vertex_color(true);
	sphere.set_auto_normalize(true);
	sphere.set_highlight(true);
	sphere.set_show_normals(true);
	sphere.set_position(Vector3(0, 0, -5), LOCAL_PRS_TIME);

	Matrix4x4 marker;
	marker.set_translation(Vector3(7, 8, 9));
	set_matrix(XFORM_WORLD, marker);
	std::vector<double> before = gl_state_snapshot();

	EXPECT_FALSE(sphere.render(0));
	EXPECT_EQ(gl_state_snapshot(), before);
	EXPECT_EQ(read_frame().count(black), win * win);

	// The same object in front is drawn (and takes its state down again).
	sphere.set_position(Vector3(0, 0, 5), LOCAL_PRS_TIME);
	EXPECT_TRUE(sphere.render(0));
	EXPECT_LT(read_frame().count(black), win * win);
	EXPECT_FALSE(glIsEnabled(GL_BLEND));
	EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
	EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
	EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
	GLint v[2];
	glGetIntegerv(GL_DEPTH_WRITEMASK, v);
	EXPECT_EQ(v[0], GL_TRUE);
	glGetIntegerv(GL_POLYGON_MODE, v);
	EXPECT_EQ(v[0], GL_FILL);
	glGetIntegerv(GL_SHADE_MODEL, v);
	EXPECT_EQ(v[0], GL_SMOOTH);
}

// An object told to draw only its first triangles draws those and leaves
// the rest of the frame alone; its copies keep the limit.
TEST_F(ObjectTest, TriangleLimitDrawsOnlyTheLeadingTriangles)
{
	// Two squares side by side at z = 5, two triangles each, the left one
	// first.
	std::vector<Vertex> verts;
	for(float x : {-1.5f, 0.0f, 1.5f}) {
		verts.push_back(Vertex(Vector3(x, -1, 5)));
		verts.push_back(Vertex(Vector3(x, 1, 5)));
	}
	Triangle tris[] = {Triangle(0, 1, 2), Triangle(1, 3, 2), Triangle(2, 3, 4), Triangle(3, 5, 4)};
	Object obj(TriMesh(verts.data(), verts.size(), tris, 4));
	Material mat = emissive(Color(0, 1, 0));
	mat.two_sided = true;
	obj.set_material(mat);

	const int left = mid - 20, right = mid + 20;
	struct { unsigned long limit; bool left_lit, right_lit; } cases[] = {
		{0, false, false}, {2, true, false}, {4, true, true}, {ULONG_MAX, true, true}};
	for(const auto &c : cases) {
		clear(Color(0, 0, 0, 1));
		clear_zbuffer_stencil(1.0f, 0);
		obj.set_triangle_limit(c.limit);
		Object copy(obj);
		EXPECT_EQ(copy.get_triangle_limit(), c.limit);
		copy.render(0);
		FramePixels fp = read_frame();
		EXPECT_EQ(fp.rgb(left, mid) == green, c.left_lit) << c.limit;
		EXPECT_EQ(fp.rgb(right, mid) == green, c.right_lit) << c.limit;
	}
}

// A green sphere over a red background, blended or not.
TEST_F(ObjectTest, BlendingFollowsTheMaterialOrTheSwitches)
{
	struct Case {
		const char *what;
		float alpha;
		bool handle;
		bool blending;
		BlendingFactor src, dst;
		unsigned int mode;
		bool blend_before;
		uint32_t centre;
		bool blend_after;
	} cases[] = {
		{"half transparent", 0.5f, true, false, BLEND_ZERO, BLEND_ZERO, 0xFFFF, false, 0x808000, false},
		{"opaque, blending left off", 1.0f, true, false, BLEND_ZERO, BLEND_ZERO, 0xFFFF, false, green, false},
		{"opaque, blending left on", 1.0f, true, false, BLEND_ZERO, BLEND_ZERO, 0xFFFF, true, green, true},
		{"own factors", 1.0f, false, true, BLEND_ONE, BLEND_ONE, 0xFFFF, false, 0xffff00, false},
		{"own switch off", 0.5f, false, false, BLEND_ONE, BLEND_ONE, 0xFFFF, true, green, false},
		{"no blending control", 0.5f, true, false, BLEND_ZERO, BLEND_ZERO,
			0xFFFF & ~RMODE_BLENDING, false, green, false},
	};
	for(const Case &c : cases) {
		SCOPED_TRACE(c.what);
		clear(Color(1, 0, 0, 1));
		clear_zbuffer_stencil(1.0f, 0);
		master_render_mode = c.mode;
		set_alpha_blending(c.blend_before);
		set_blend_func(BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA);

		ObjSphere sphere(1.0f, 6);
		sphere.set_material(emissive(Color(0, 1, 0), c.alpha));
		sphere.set_handle_blending(c.handle);
		sphere.set_blending(c.blending);
		sphere.set_blending_mode(c.src, c.dst);
		sphere.set_position(Vector3(0, 0, 5), LOCAL_PRS_TIME);
		ASSERT_TRUE(sphere.render(0));

		EXPECT_TRUE(colour_near(read_frame().rgb(mid, mid), c.centre));
		EXPECT_EQ((bool)glIsEnabled(GL_BLEND), c.blend_after);
	}
	set_alpha_blending(false);
}

TEST_F(ObjectTest, TextureUnitsAreTakenDownAfterTheDraw)
{
	Texture *base = solid_texture(0xffff0000);
	Texture *detail = solid_texture(0xffffffff);
	Texture *env = solid_texture(0xff000000);   // adds nothing
	Material mat = emissive(Color(1, 1, 1));
	mat.set_texture(base, TEXSLOT_BASE);
	mat.set_texture(detail, TEXSLOT_DETAIL);
	mat.set_texture(env, TEXSLOT_ENV);
	mat.tmat[0].set_scaling(Vector4(2, 2, 2, 1));

	ObjSphere sphere(1.0f, 6);
	sphere.set_material(mat);
	sphere.set_texture_addressing(TEXADDR_CLAMP);
	sphere.set_position(Vector3(0, 0, 5), LOCAL_PRS_TIME);
	ASSERT_TRUE(sphere.render(0));
	EXPECT_EQ(read_frame().rgb(mid, mid), red);

	const GLuint ids[] = {base->get_tex_id(), detail->get_tex_id(), env->get_tex_id()};
	for(int u = 0; u < 3; u++) {
		SCOPED_TRACE(u);
		UnitState st = unit_state(u);
		EXPECT_EQ(st.binding_2d, (GLint)ids[u]);
		EXPECT_FALSE(st.enabled);
		EXPECT_FALSE(st.texgen);
		EXPECT_TRUE(st.identity_gl_matrix);
		EXPECT_TRUE(st.identity_matrix);
		EXPECT_EQ(st.wrap_s, GL_REPEAT);
		EXPECT_EQ(st.wrap_t, GL_REPEAT);
		EXPECT_EQ(get_texture_coord_index(u), 0);
	}

	// An untextured object drawn next shows none of it.
	ObjSphere plain(1.0f, 6);
	plain.set_material(emissive(Color(1, 1, 1)));
	plain.set_position(Vector3(0, 0, 5), LOCAL_PRS_TIME);
	clear_zbuffer_stencil(1.0f, 0);
	ASSERT_TRUE(plain.render(0));
	EXPECT_EQ(read_frame().rgb(mid, mid), 0xffffffu);

	// Without the texturing bit no unit is touched at all.
	set_texture(0, 0);
	master_render_mode &= ~RMODE_TEXTURING;
	clear_zbuffer_stencil(1.0f, 0);
	ASSERT_TRUE(sphere.render(0));
	EXPECT_EQ(read_frame().rgb(mid, mid), 0xffffffu);
	EXPECT_EQ(unit_state(0).binding_2d, 0);
}

TEST_F(ObjectTest, BumpMapMovesBaseAndDetailUpTwoUnits)
{
	if(quelmar_state::sys_caps.max_texture_units < 4) GTEST_SKIP() << "needs four texture units";
	Texture *base = solid_texture(0xffffffff);
	Texture *detail = solid_texture(0xffffffff);
	Texture *bump = solid_texture(0xff8080ff);
	PointLight light(Vector3(0, 0, 0));
	set_bump_light(&light);

	Material mat = emissive(Color(1, 1, 1));
	mat.set_texture(base, TEXSLOT_BASE);
	mat.set_texture(detail, TEXSLOT_DETAIL);
	ObjSphere sphere(1.0f, 6);
	sphere.set_position(Vector3(0, 0, 5), LOCAL_PRS_TIME);
	sphere.set_material(mat);
	ASSERT_TRUE(sphere.render(0));
	EXPECT_EQ(unit_state(0).binding_2d, (GLint)base->get_tex_id());
	EXPECT_EQ(unit_state(1).binding_2d, (GLint)detail->get_tex_id());

	sphere.get_material_ptr()->set_texture(bump, TEXSLOT_BUMP);
	ASSERT_TRUE(sphere.render(0));
	EXPECT_EQ(unit_state(0).binding_2d, (GLint)bump->get_tex_id());
	EXPECT_EQ(unit_state(1).binding_cube, (GLint)get_normal_cube()->get_tex_id());
	EXPECT_EQ(unit_state(2).binding_2d, (GLint)base->get_tex_id());
	EXPECT_EQ(unit_state(3).binding_2d, (GLint)detail->get_tex_id());
	for(int u = 0; u < 4; u++) {
		EXPECT_FALSE(unit_state(u).enabled) << "unit " << u;
	}

	// A flat normal map lit from the eye shades like a lit sphere: brightest
	// in the middle, evenly darker towards either side.
	clear(Color(0, 0, 0, 1));
	clear_zbuffer_stencil(1.0f, 0);
	ASSERT_TRUE(sphere.render(0));
	set_bump_light(0);
	FramePixels fp = read_frame();
	int centre = channel(fp.rgb(mid, mid), 8);
	int left = channel(fp.rgb(mid - 18, mid), 8), right = channel(fp.rgb(mid + 18, mid), 8);
	int top = channel(fp.rgb(mid, mid - 18), 8), bottom = channel(fp.rgb(mid, mid + 18), 8);
	EXPECT_GT(centre, 0xe0);
	for(int side : {left, right, top, bottom}) {
		EXPECT_LT(side, centre - 0x20);
		EXPECT_GT(side, 0x60);
	}
	EXPECT_NEAR(left, right, 0x18);
	EXPECT_NEAR(top, bottom, 0x18);
}

TEST_F(ObjectTest, CubeEnvironmentMapShowsTheFaceBehindTheViewer)
{
	// +X, -X, +Y, -Y, +Z, -Z
	const uint32_t faces[6] = {red, 0x00ffff, green, 0xff00ff, blue, 0xffff00};
	Material mat = emissive(Color(0, 0, 0));
	mat.set_texture(face_cube(faces), TEXSLOT_ENV);
	ObjSphere sphere(1.0f, 16);
	sphere.set_material(mat);
	sphere.set_position(Vector3(0, 0, 5), LOCAL_PRS_TIME);

	// The middle of the sphere reflects straight back at the eye, along -z.
	ASSERT_TRUE(sphere.render(0));
	FramePixels fp = read_frame();
	EXPECT_EQ(fp.rgb(mid, mid), faces[5]);
	int faces_seen = 0;
	for(int f = 0; f < 6; f++) {
		if(fp.count(faces[f]) > 20) faces_seen++;
	}
	EXPECT_GE(faces_seen, 4);

	// Turned half way round, the eye looks along -z and sees +z reflected.
	Matrix4x4 view;
	view.set_rotation(Vector3(0, 1, 0), pi);
	set_matrix(XFORM_VIEW, view);
	sphere.set_position(Vector3(0, 0, -5), LOCAL_PRS_TIME);
	clear(Color(0, 0, 0, 1));
	clear_zbuffer_stencil(1.0f, 0);
	ASSERT_TRUE(sphere.render(0));
	EXPECT_EQ(read_frame().rgb(mid, mid), faces[4]);
	EXPECT_FALSE(unit_state(0).texgen);
	EXPECT_TRUE(unit_state(0).identity_matrix);
}

TEST_F(ObjectTest, FrustumTestEarlyStopAndChildren)
{
	Material mat = emissive(Color(0, 1, 0));

	// A node child is drawn on its own merits when its parent is culled.
	ObjSphere parent(1.0f, 6), child(1.0f, 6);
	parent.set_material(mat);
	child.set_material(mat);
	parent.set_position(Vector3(-50, 0, 5), LOCAL_PRS_TIME);
	child.parent = &parent;
	child.set_position(Vector3(50, 0, 0), LOCAL_PRS_TIME);
	EXPECT_FALSE(parent.render(0));
	EXPECT_EQ(read_frame().count(green), 0);
	EXPECT_TRUE(child.render(0));
	EXPECT_EQ(read_frame().rgb(mid, mid), green);
	child.parent = 0;

	// A volume with children counts as visible only through one of them.
	ObjSphere sphere(1.0f, 6);
	sphere.set_material(mat);
	sphere.set_position(Vector3(0, 0, 5), LOCAL_PRS_TIME);
	ASSERT_TRUE(sphere.render(0));
	BoundingSphere outside(Vector3(-50, 0, 0), 1.0f), inside(Vector3(0, 0, 0), 1.0f);
	outside.set_transform(sphere.get_world_matrix());
	inside.set_transform(sphere.get_world_matrix());
	BoundingVolume *bv = sphere.get_bounding_volume();
	bv->children.push_back(&outside);
	clear(Color(0, 0, 0, 1));
	clear_zbuffer_stencil(1.0f, 0);
	EXPECT_FALSE(sphere.render(0));
	EXPECT_EQ(read_frame().count(green), 0);
	bv->children.push_back(&inside);
	EXPECT_TRUE(sphere.render(0));
	EXPECT_EQ(read_frame().rgb(mid, mid), green);
	bv->children.clear();

	// Straddling the left plane stops the test before the far plane could
	// reject a sphere that lies beyond it.
	ObjSphere far(1.0f, 6);
	far.set_position(Vector3(-124.8f, 0, 300), LOCAL_PRS_TIME);
	EXPECT_TRUE(far.render(0));
	far.set_position(Vector3(0, 0, 300), LOCAL_PRS_TIME);
	EXPECT_FALSE(far.render(0));
}

TEST_F(ObjectTest, CullingUsesTheViewCamerasPlanes)
{
	Camera cam;
	cam.activate(0);
	ObjSphere sphere(1.0f, 6);
	sphere.set_position(Vector3(0, 0, 5), LOCAL_PRS_TIME);
	ASSERT_EQ(quelmar_state::view_mat_camera, &cam);
	EXPECT_TRUE(sphere.render(0));

	// The camera's planes turned half way round reject what the matrices
	// would keep...
	Matrix4x4 turned;
	turned.set_rotation(Vector3(0, 1, 0), pi);
	cam.setup_frustum(get_matrix(XFORM_PROJECTION) * turned);
	EXPECT_FALSE(sphere.render(0));
	// ...until a view set by other means stops the camera counting.
	set_matrix(XFORM_VIEW, get_matrix(XFORM_VIEW));
	EXPECT_TRUE(sphere.render(0));
}

TEST_F(ObjectTest, GpuProgramIsBoundForTheDrawOnly)
{
	if(!quelmar_state::sys_caps.glsl || !quelmar_state::sys_caps.shader_objects) {
		GTEST_SKIP() << "no GLSL";
	}
	unsigned int vs = add_shader_string("void main() { gl_Position = ftransform(); }",
			SHADER_KIND_VERTEX);
	unsigned int ps = add_shader_string("void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }",
			SHADER_KIND_PIXEL);
	ASSERT_NE(vs, 0u);
	ASSERT_NE(ps, 0u);
	GfxProg prog(vs, ps);

	ObjSphere sphere(1.0f, 6);
	sphere.set_material(emissive(Color(0, 1, 0)));
	sphere.set_gfx_program(&prog);
	sphere.set_position(Vector3(0, 0, 5), LOCAL_PRS_TIME);
	ASSERT_TRUE(sphere.render(0));
	EXPECT_EQ(read_frame().rgb(mid, mid), blue);

	// Not left bound: a plain object drawn next has its own colour.
	ObjSphere plain(1.0f, 6);
	plain.set_material(emissive(Color(1, 0, 0)));
	plain.set_position(Vector3(0, 0, 4), LOCAL_PRS_TIME);
	ASSERT_TRUE(plain.render(0));
	EXPECT_EQ(read_frame().rgb(mid, mid), red);

	// Without the program bit the program is ignored.
	master_render_mode &= ~RMODE_GFX_PROGRAMS;
	sphere.set_position(Vector3(0, 0, 3), LOCAL_PRS_TIME);
	ASSERT_TRUE(sphere.render(0));
	EXPECT_EQ(read_frame().rgb(mid, mid), green);
}

TEST_F(ObjectTest, RasterisationSwitches)
{
	// Exactly one of two squares facing opposite ways survives culling;
	// two-sided materials keep both.
	for(bool two_sided : {false, true}) {
		SCOPED_TRACE(two_sided);
		int drawn = 0;
		for(float nz : {-1.0f, 1.0f}) {
			clear(Color(0, 0, 0, 1));
			clear_zbuffer_stencil(1.0f, 0);
			ObjPlane square(Vector3(0, 0, nz), Vector2(2, 2), 0);
			Material mat = emissive(Color(0, 1, 0));
			mat.two_sided = two_sided;
			square.set_material(mat);
			square.set_position(Vector3(0, 0, 5), LOCAL_PRS_TIME);
			ASSERT_TRUE(square.render(0));
			if(read_frame().rgb(mid, mid) == green) drawn++;
		}
		EXPECT_EQ(drawn, two_sided ? 2 : 1);
		EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
	}

	// Wireframe leaves gaps between the edges of a coarse sphere.
	ObjSphere sphere(1.0f, 2);
	sphere.set_material(emissive(Color(0, 1, 0)));
	sphere.set_position(Vector3(0, 0, 3), LOCAL_PRS_TIME);
	int filled = 0;
	for(bool wireframe : {false, true}) {
		clear(Color(0, 0, 0, 1));
		clear_zbuffer_stencil(1.0f, 0);
		sphere.set_wireframe(wireframe);
		ASSERT_TRUE(sphere.render(0));
		int n = read_frame().count(green);
		if(!wireframe) {
			filled = n;
		} else {
			EXPECT_GT(n, 50);
			EXPECT_LT(n, filled / 2);
		}
	}
	GLint mode[2];
	glGetIntegerv(GL_POLYGON_MODE, mode);
	EXPECT_EQ(mode[0], GL_FILL);

	// Vertex colours drive the material: blue vertices under white ambient
	// light show blue instead of the material's white.
	set_ambient_light(Color(1, 1, 1, 1));
	ObjSphere painted(1.0f, 6);
	Vertex *v = painted.get_mod_vertex_data();
	for(unsigned long i = 0; i < painted.get_vertex_count(); i++) {
		v[i].color = Color(0, 0, 1, 1);
	}
	painted.set_position(Vector3(0, 0, 5), LOCAL_PRS_TIME);
	for(bool use : {false, true}) {
		clear(Color(0, 0, 0, 1));
		clear_zbuffer_stencil(1.0f, 0);
		painted.set_use_vertex_color(use);
		ASSERT_TRUE(painted.render(0));
		EXPECT_EQ(read_frame().rgb(mid, mid), use ? blue : 0xffffffu);
	}
	EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
	set_ambient_light(Color(0, 0, 0, 1));
}

// A black sphere on black: whatever shows is drawn after the mesh.
TEST_F(ObjectTest, NormalsAndOutlineAreDrawnAroundTheMesh)
{
	struct Case {
		const char *what;
		bool normals;
		bool highlight;
		uint32_t colour;   // what appears outside the sphere
	} cases[] = {
		{"plain", false, false, 0},
		{"normals", true, false, 0xffffff},
		{"outline", false, true, red},
	};
	for(const Case &c : cases) {
		SCOPED_TRACE(c.what);
		clear(Color(0, 0, 0, 1));
		clear_zbuffer_stencil(1.0f, 0);
		ObjSphere sphere(1.0f, 8);
		sphere.set_material(emissive(Color(0, 0, 0)));
		sphere.set_position(Vector3(0, 0, 5), LOCAL_PRS_TIME);
		sphere.set_show_normals(c.normals);
		sphere.set_highlight(c.highlight);
		sphere.set_highlight_color(Color(1, 0, 0, 1));
		sphere.set_highlight_line_width(4.0f);
		ASSERT_TRUE(sphere.render(0));

		FramePixels fp = read_frame();
		// The normal in the middle points at the eye and may show there.
		if(!c.normals) {
			EXPECT_EQ(fp.rgb(mid, mid), black);
		}
		if(c.colour) {
			EXPECT_GT(count_near(fp, c.colour, 0x30), 40);
		} else {
			EXPECT_EQ(fp.count(black), win * win);
		}
		EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
		EXPECT_FALSE(glIsEnabled(GL_BLEND));
		float width;
		glGetFloatv(GL_LINE_WIDTH, &width);
		EXPECT_EQ(width, 1.0f);
	}
}

}  // namespace
