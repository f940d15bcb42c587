#include "p_credits.h"
#include "dsys/phase_probe.h"

#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include <GL/gl.h>

#include "common/log.h"
#include "sync/show_tracks.h"
#include "dsys/dsys.h"
#include "dsys/fx.h"
#include "dsys/scene_part.h"
#include "math/vmath.h"
#include "quelmar/camera.h"
#include "quelmar/draw.h"
#include "quelmar/gfx_context.h"
#include "quelmar/gfx_prog.h"
#include "quelmar/light.h"
#include "quelmar/primitives.h"
#include "quelmar/render_state.h"
#include "quelmar/render_target.h"
#include "quelmar/scene.h"
#include "quelmar/scene_loader.h"
#include "quelmar/screen_tiles.h"
#include "quelmar/shaders.h"
#include "quelmar/texman.h"
#include "quelmar/texture.h"

namespace {

// Exit status when the credits cannot be built: the show cannot run
// without them, and a launcher must not mistake that for a completed show.
const int missing_content_status = 1;

const char *const scene_file = "data/geom/designs.3ds";
const char *const cred_file = "data/img/credits.png";
const char *const cred_blur_file = "data/img/credits_blur.png";
const char *const text_vertex_file = "sdr/credtxt_v.glsl";
const char *const text_pixel_file = "sdr/credtxt_p.glsl";
const char *const design_vertex_file = "sdr/design_v.glsl";
const char *const design_pixel_file = "sdr/design_p.glsl";
const char *const blur_pixel_file = "sdr/gblur_p.glsl";
const char *const glow_add_pixel_file = "sdr/glow_add_p.glsl";

struct DesignInstance {
	int kind;       // its index in dmodel
	Vector3 pos;    // base position; the drift is added to its x
	float start;    // seconds
	float spin;     // radians a second about z
};

DesignInstance des[CREDITS_DESIGNS];
const char *const dmodel_name[CREDITS_DESIGN_MODELS] = {"des_sq", "des_sp", "des_fl"};
// Taken out of the scene and owned here, each with its triangles in stroke
// order: a design drawn up to compl draws only the leading run that begins
// before compl, in one draw call. The designs are drawn additively, so the
// order of the triangles changes no sum.
Object *dmodel[CREDITS_DESIGN_MODELS];
std::vector<float> dmodel_first_u[CREDITS_DESIGN_MODELS];  // per triangle, ascending

// Made and deleted with the part.
GfxProg *desprog;
GfxProg *blurprog;
GfxProg *sharp_blurprog;  // the first blur pass, reading the sharp picture
GfxProg *addprog;   // the sharp designs and their glow together
GfxProg *cylprog;

Texture *cred, *cred_blur;  // owned by the texture manager
ObjCylinder *cyl;           // owned by the scene

[[noreturn]] void fail(const char *what, const char *name)
{
	error("credits: %s %s", what, name);
	exit(missing_content_status);
}

// Ends the program when the program cannot be built.
// macro: the variant of the pixel shader to use, or null for the file as
// it is.
GfxProg *make_program(const char *vertex_file, const char *pixel_file, const char *macro = 0)
{
	unsigned int vs = get_shader(vertex_file, SHADER_KIND_VERTEX);
	unsigned int ps = macro ? get_shader_variant(pixel_file, SHADER_KIND_PIXEL, macro)
		: get_shader(pixel_file, SHADER_KIND_PIXEL);
	GfxProg *prog = new GfxProg(vs, ps);
	prog->link();
	// A program missing one of its shaders may still link, so both are
	// checked too.
	if(!vs || !ps || !prog->is_linked()) {
		error("credits: could not build the GPU program from %s and %s",
				vertex_file, pixel_file);
		exit(missing_content_status);
	}
	return prog;
}

Texture *load_texture(const char *file)
{
	// The image loader has logged why.
	Texture *tex = get_texture(file);
	if(!tex) fail("missing texture", file);
	return tex;
}

// Additive, without depth writes: what is drawn glows over what is behind.
void set_additive(Object *obj)
{
	obj->set_zwrite(false);
	obj->set_blending(true);
	obj->set_blending_mode(BLEND_ONE, BLEND_ONE);
	obj->set_handle_blending(false);
}

// The glow is drawn at a quarter of the screen's size each way: two blur
// passes, along x and then along y, each kept in one of these, the picture
// in their lower-left corner.
const int blur_shrink = 4;
Texture *blur_tex[2];

const float glow_gain = 2.0;  // thin strokes blur to little: lift the glow
const int glow_copies = 2;    // blurred copies added over the designs

int pow2_at_least(int n)
{
	int size = 1;
	while(size < n) size *= 2;
	return size;
}

// The share of tex that a w by h picture in its lower-left corner covers.
Vector2 picture_share(int w, int h, const Texture *tex)
{
	return Vector2((float)w / tex->buffer.width, (float)h / tex->buffer.height);
}

// Texture coordinates of the texel centres at the picture's edges, so that
// filtering never reads beyond what was copied.
void picture_bounds(int w, int h, const Texture *tex, Vector2 *lo, Vector2 *hi)
{
	float tw = (float)tex->buffer.width, th = (float)tex->buffer.height;
	*lo = Vector2(0.5f / tw, 0.5f / th);
	*hi = Vector2((w - 0.5f) / tw, (h - 0.5f) / th);
}

void replace_texture(Texture **tex, int w, int h)
{
	if(*tex && (*tex)->buffer.width == w && (*tex)->buffer.height == h) return;
	if(*tex) {
		delete_texture(*tex);
		delete *tex;
	}
	*tex = new Texture(w, h, TEX_DIM_2D);
}

// Taps two pixels of the screen apart, a little more on tall screens to
// keep the glow's size.
float blur_stride(int screen_height)
{
	return screen_height / 300.0f > 2.0f ? screen_height / 300.0f : 2.0f;
}

// How far from a design its glow may reach, in screen pixels: five taps
// of each blur pass, each read filtered on a picture a quarter the size,
// with room to spare. The Gaussian has no taps beyond, so past this the
// glow is black to the last bit.
int glow_reach(int screen_height)
{
	return (int)ceilf(10.0f * blur_stride(screen_height)) + 4 * blur_shrink + 8;
}

// The glow's passes draw only where the glow can be: round the designs.
// Tiles of this many screen pixels keep the rectangles few.
const int glow_tile_size = 32;

// Draws the overlay of tex through prog over each rectangle, or over the
// whole viewport when rects is null.
void overlay_within(Texture *tex, GfxProg *prog, const std::vector<ScreenRect> *rects)
{
	if(!rects) {
		dsys::overlay(tex, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f),
				Color(1.0f, 1.0f, 1.0f, 1.0f), prog, false);
		return;
	}
	glEnable(GL_SCISSOR_TEST);
	for(const ScreenRect &r : *rects) {
		glScissor(r.x, r.y, r.w, r.h);
		dsys::overlay(tex, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f),
				Color(1.0f, 1.0f, 1.0f, 1.0f), prog, false);
	}
	glDisable(GL_SCISSOR_TEST);
}

// Draws one blur pass of tex over the current viewport, into dest's
// lower-left corner: straight in where the driver allows, else through
// the frame and a copy (which also brings what lies beyond the viewport;
// the passes never read there). Kept to rects (unless null), the rest of
// dest black; only for a dest drawn straight into.
void blur_pass(Texture *tex, Texture *dest, GfxProg *prog, const std::vector<ScreenRect> *rects)
{
	set_render_target_direct(dest);
	if(rects) ::clear(Color(0.0f, 0.0f, 0.0f, 1.0f));
	overlay_within(tex, prog, rects);
	set_render_target(0);
}

// Adds the designs' glow to the screen, which shows them sharp, from their
// copy in glow_tex. The blur is separable and soft, so both passes run at a
// quarter of the size each way, which leaves a soft glow as it was; one
// last pass over the whole screen puts the sharp designs back where the
// passes drew and adds the glow, scaled up by filtering, with the gain of
// all the copies at once. With tiles, the passes keep to the marked ones,
// which must hold every design with its glow_reach round it: the frame
// elsewhere stays as cleared, black, as the glow there is.
void add_glow(Texture *glow_tex, const ScreenTiles *tiles)
{
	const GraphicsInitParameters *gp = get_graphics_init_parameters();
	int w = gp->x, h = gp->y;
	int bw = (w + blur_shrink - 1) / blur_shrink, bh = (h + blur_shrink - 1) / blur_shrink;
	for(Texture *&t : blur_tex) {
		replace_texture(&t, pow2_at_least(bw), pow2_at_least(bh));
	}
	float stride = blur_stride(h);
	Vector2 lo, hi;
	std::vector<ScreenRect> screen_rects, small_rects;
	if(tiles) {
		screen_rects = tiles->rects(1);
		small_rects = tiles->rects(blur_shrink);
	}
	const std::vector<ScreenRect> *on_screen = tiles ? &screen_rects : 0;
	const std::vector<ScreenRect> *on_small = tiles ? &small_rects : 0;

	set_alpha_blending(false);
	set_viewport(0, 0, bw, bh);

	// Each pixel of the first pass reads two rows of the sharp picture a
	// screen pixel above and below its middle: with filtering, all four
	// rows it stands for.
	GfxProg *first = sharp_blurprog ? sharp_blurprog : blurprog;
	first->set_parameter("tex", 0);
	first->set_parameter("scale", picture_share(w, h, glow_tex));
	first->set_parameter("stride", Vector2(stride / glow_tex->buffer.width, 0.0f));
	first->set_parameter("across", Vector2(0.0f, 1.0f / glow_tex->buffer.height));
	first->set_parameter("image_lo", Vector2(1.0f / glow_tex->buffer.width, 1.0f / glow_tex->buffer.height));
	first->set_parameter("image_hi", Vector2((w - 1.0f) / glow_tex->buffer.width,
			(h - 1.0f) / glow_tex->buffer.height));
	first->set_parameter("gain", 1.0f);
	blur_pass(glow_tex, blur_tex[0], first, on_small);
	dsys::end_phase("credits.blur_x");

	picture_bounds(bw, bh, blur_tex[0], &lo, &hi);
	blurprog->set_parameter("scale", picture_share(bw, bh, blur_tex[0]));
	blurprog->set_parameter("stride", Vector2(0.0f, stride / blur_shrink / blur_tex[0]->buffer.height));
	blurprog->set_parameter("image_lo", lo);
	blurprog->set_parameter("image_hi", hi);
	blurprog->set_parameter("gain", glow_gain * glow_copies);
	blurprog->set_parameter("tex", 0);
	blur_pass(blur_tex[0], blur_tex[1], blurprog, on_small);
	dsys::end_phase("credits.blur_y");

	set_viewport(0, 0, w, h);
	picture_bounds(bw, bh, blur_tex[1], &lo, &hi);
	addprog->set_parameter("sharp", 0);
	addprog->set_parameter("glow", 1);
	addprog->set_parameter("sharp_scale", picture_share(w, h, glow_tex));
	addprog->set_parameter("glow_scale", picture_share(bw, bh, blur_tex[1]));
	addprog->set_parameter("glow_lo", lo);
	addprog->set_parameter("glow_hi", hi);
	set_texture(1, blur_tex[1]);
	// The sharp picture meets the screen texel for pixel: read nearest, it
	// gives what filtering would, for less.
	set_texture_read_filter(glow_tex, GL_NEAREST);
	overlay_within(glow_tex, addprog, on_screen);
	set_texture_read_filter(glow_tex, GL_LINEAR);
	set_texture(1, 0);
	select_texture_unit(0);
}

}  // namespace

DesignState credits_design_state(float a)
{
	DesignState st;
	st.completion = a * 0.0625f;
	st.x = 140.0f - 11.2f * a;
	st.alpha = 0.6f + st.x / 140.0f;
	return st;
}

DesignLayout credits_design_layout()
{
	DesignLayout d;
	d.model = rand() % CREDITS_DESIGN_MODELS;
	d.start = (float)(rand() % 45000) / 1000.0f;
	float z = frand(140.0f) + 40.0f;
	float y = frand(160.0f) - 80.0f;
	d.pos = Vector3(0.0f, y, z);
	d.spin = frand(0.5f) - 0.25f;
	return d;
}

DesignStrokeOrder credits_design_stroke_order(const TriMesh &mesh)
{
	const Vertex *verts = mesh.get_vertex_array()->get_data();
	const Triangle *tris = mesh.get_triangle_array()->get_data();
	unsigned long vcount = mesh.get_vertex_array()->get_count();
	unsigned long tcount = mesh.get_triangle_array()->get_count();

	std::vector<float> first_u(tcount);
	std::vector<unsigned long> order(tcount);
	for(unsigned long i = 0; i < tcount; i++) {
		const Triangle &t = tris[i];
		first_u[i] = fminf(verts[t.v[0]].tex[0].u,
				fminf(verts[t.v[1]].tex[0].u, verts[t.v[2]].tex[0].u));
		order[i] = i;
	}
	std::stable_sort(order.begin(), order.end(),
			[&](unsigned long a, unsigned long b) { return first_u[a] < first_u[b]; });

	DesignStrokeOrder result;
	std::vector<Triangle> sorted;
	sorted.reserve(tcount);
	result.first_u.reserve(tcount);
	for(unsigned long i : order) {
		sorted.push_back(tris[i]);
		result.first_u.push_back(first_u[i]);
	}
	result.mesh = TriMesh(verts, vcount, sorted.data(), sorted.size());
	return result;
}

unsigned long credits_design_triangles(const std::vector<float> &first_u, float completion)
{
	return std::upper_bound(first_u.begin(), first_u.end(), completion + 1e-3f) - first_u.begin();
}

float credits_glow(float s)
{
	return fabsf(sinf(5.0f * s)) * fabsf(sinf(5.4f * s));
}

float credits_text_time(float s)
{
	return 1.1f * s;
}

CreditsPart::CreditsPart()
	: dsys::ScenePart("credits", (Scene*)0),
	  tracks(this, part_track_values("credits"), true)
{
	// The loader has logged why the scene did not load.
	Scene *designs = load_scene(scene_file);
	if(!designs) fail("could not load the scene", scene_file);
	set_scene(designs);
	clear_frame_as_part();

	scene->add_camera(new TargetCamera(Vector3(0.0f, 0.0f, -130.0f), Vector3(0.0f, 0.0f, 0.0f)));
	scene->add_light(new PointLight(Vector3(-100.0f, 100.0f, -100.0f), Color(1.0f, 1.0f, 1.0f, 1.0f)));

	cred = load_texture(cred_file);
	cred_blur = load_texture(cred_blur_file);

	cylprog = make_program(text_vertex_file, text_pixel_file);

	// The drum lies across the screen, tipped a little towards the viewer.
	cyl = new ObjCylinder(60.0f, 40.0f, false, 80, 0);
	cyl->set_position(Vector3(-19.0f, 0.0f, 0.0f), LOCAL_PRS_TIME);
	cyl->set_rotation(Vector3(0.0f, 0.0f, half_pi), LOCAL_PRS_TIME);
	cyl->rotate(Vector3(0.1f, 0.0f, 0.0f), LOCAL_PRS_TIME);
	Material *mat = cyl->get_material_ptr();
	mat->set_texture(cred, TEXSLOT_BASE);
	mat->set_texture(cred_blur, TEXSLOT_DETAIL);
	cyl->set_gfx_program(cylprog);
	set_additive(cyl);
	scene->add_object(cyl);

	desprog = make_program(design_vertex_file, design_pixel_file);

	// Each model gets a colour between gold and teal. Worked out per
	// component: colour arithmetic would clamp the negative red difference.
	const Color c1(182.0f / 255.0f, 155.0f / 255.0f, 95.0f / 255.0f, 1.0f);
	const Color c2(110.0f / 255.0f, 190.0f / 255.0f, 202.0f / 255.0f, 1.0f);
	for(int i = 0; i < CREDITS_DESIGN_MODELS; i++) {
		dmodel[i] = scene->get_object(dmodel_name[i]);
		if(!dmodel[i]) fail("no design object in the scene:", dmodel_name[i]);
		dmodel[i]->set_gfx_program(desprog);
		set_additive(dmodel[i]);
		float u = frand(1.0f);
		dmodel[i]->get_material_ptr()->diffuse_color = Color(c1.r + (c2.r - c1.r) * u,
				c1.g + (c2.g - c1.g) * u, c1.b + (c2.b - c1.b) * u, 1.0f);
		scene->remove_object(dmodel[i]);
		DesignStrokeOrder stroke_order = credits_design_stroke_order(dmodel[i]->get_mesh());
		dmodel[i]->set_mesh(stroke_order.mesh);
		dmodel_first_u[i] = stroke_order.first_u;
	}

	for(int i = 0; i < CREDITS_DESIGNS; i++) {
		DesignLayout d = credits_design_layout();
		des[i].kind = d.model;
		des[i].pos = d.pos;
		des[i].start = d.start;
		des[i].spin = d.spin;
	}

	blurprog = make_program(design_vertex_file, blur_pixel_file);
	// A blur shader without the first pass's variant blurs with one row a
	// tap, as the second pass does.
	sharp_blurprog = shader_mentions(blur_pixel_file, "FROM_SHARP")
		? make_program(design_vertex_file, blur_pixel_file, "FROM_SHARP") : 0;
	addprog = make_program(design_vertex_file, glow_add_pixel_file);
}

CreditsPart::~CreditsPart()
{
	for(int i = 0; i < CREDITS_DESIGN_MODELS; i++) {
		dmodel_first_u[i].clear();
		delete dmodel[i];
		dmodel[i] = 0;
	}
	cyl = 0;  // the base class deletes it with the scene
	for(GfxProg **prog : {&desprog, &blurprog, &sharp_blurprog, &addprog, &cylprog}) {
		delete *prog;
		*prog = 0;
	}
	for(Texture *&t : blur_tex) {
		if(t) delete_texture(t);
		delete t;
		t = 0;
	}
}

void CreditsPart::draw_part()
{
	float s = (float)time / 1000.0f;
	// How bright the drifting designs are (a factor on their own alpha).
	float designs = tracks.value("designs", 1.0f);

	// The frame has been cleared before the part (it clears), once.
	tracks.begin_camera(dynamic_cast<TargetCamera*>(scene->get_active_camera()), 0);
	scene->get_active_camera()->activate(0);

	// The designs, sharp, into the render target. The frame shows none of
	// them: the glow's last pass covers it all, so they may be drawn
	// straight into the texture.
	Texture *glow_tex = dsys::tex[0];
	// Drawn straight in, every pass of the glow may keep to the tiles round
	// the designs; through the frame and copies, the whole screen is drawn.
	bool direct = glow_tex && set_render_target_direct(glow_tex);
	::clear(Color(0.0f, 0.0f, 0.0f, 1.0f));
	clear_zbuffer_stencil(1.0f, 0);
	GLint vp[4];
	glGetIntegerv(GL_VIEWPORT, vp);
	Matrix4x4 view_proj = get_matrix(XFORM_PROJECTION) * get_matrix(XFORM_VIEW);
	ScreenTiles tiles(vp[2], vp[3], glow_tile_size);
	int reach = glow_reach(vp[3]);

	for(int i = 0; i < CREDITS_DESIGNS; i++) {
		DesignInstance &d = des[i];
		DesignState st = credits_design_state(s - d.start);
		st.alpha *= designs;
		// Not yet begun (the shader discards every fragment) or faded to
		// nothing (it adds black): drawing it would change no pixel.
		if(st.completion <= 0.0f || st.alpha <= 0.0f) continue;
		unsigned long count = credits_design_triangles(dmodel_first_u[d.kind], st.completion);
		if(!count) continue;
		desprog->set_parameter("compl", st.completion);
		Object *obj = dmodel[d.kind];
		obj->set_triangle_limit(count);
		obj->set_position(d.pos + Vector3(st.x, 0.0f, 0.0f), LOCAL_PRS_TIME);
		obj->set_rotation(Vector3(0.0f, 0.0f, s * d.spin), LOCAL_PRS_TIME);
		obj->get_material_ptr()->diffuse_color.a = st.alpha;
		obj->render(0);

		// Bounds are of use only to passes that may keep to tiles.
		if(!direct || tiles.all()) continue;
		float lo[2] = {HUGE_VALF, HUGE_VALF}, hi[2] = {-HUGE_VALF, -HUGE_VALF};
		if(!dsys::add_object_bounds(obj, view_proj, vp, lo, hi)) {
			tiles.mark_all();
		} else if(lo[0] <= hi[0] && lo[1] <= hi[1]) {
			int x0 = (int)floorf(lo[0]) - vp[0], y0 = (int)floorf(lo[1]) - vp[1];
			ScreenRect drawn = {x0, y0, (int)ceilf(hi[0]) - vp[0] - x0, (int)ceilf(hi[1]) - vp[1] - y0};
			tiles.mark(drawn, reach);
		}
	}

	set_render_target(0);
	dsys::end_phase("credits.designs");

	// Blurred copies added over the sharp designs make them glow. Without
	// render targets (no demo system) the glow is left out.
	if(glow_tex) add_glow(glow_tex, direct && !tiles.all() ? &tiles : 0);
	dsys::end_phase("credits.glow_add");

	// The credits drum in front.
	set_texture(0, cred);
	cylprog->set_parameter("text", 0);
	set_texture(1, cred_blur);
	cylprog->set_parameter("text_blur", 1);
	cylprog->set_parameter("glow_param", tracks.value("glow", credits_glow(s)));
	cylprog->set_parameter("t", credits_text_time(s));

	// Nothing drawn before the drum wrote depth (the designs leave it
	// cleared) and the drum writes none: the depth test could reject no
	// fragment, so its cost per pixel is spared.
	set_zbuffering(false);
	scene->render(0);
	set_zbuffering(true);
	tracks.end_camera();

	// Unit 0 is left the active one.
	set_texture(1, 0);
	set_texture(0, 0);
}
