#include "dsys/fx.h"

#include <ctype.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <list>

#include <GL/gl.h>

#include "common/log.h"
#include "dsys/dsys.h"
#include "dsys/phase_probe.h"
#include "dsys/script.h"
#include "math/constants.h"
#include "quelmar/draw.h"
#include "quelmar/gfx_context.h"
#include "quelmar/gfx_prog.h"
#include "quelmar/reduced_draw.h"
#include "quelmar/quality.h"
#include "quelmar/render_state.h"
#include "quelmar/shaders.h"
#include "quelmar/texman.h"
#include "quelmar/texture.h"

namespace dsys {

namespace {

std::list<ImageFx*> fx_list;

// 't' and one digit: a render-target texture, which must exist.
// none_ok: "0" means no texture. Anything else is an image file. False
// when the texture does not exist or cannot be loaded.
bool parse_texture(const char *str, bool none_ok, Texture **res)
{
	if(none_ok && strcmp(str, "0") == 0) {
		*res = 0;
		return true;
	}
	if(str[0] == 't' && isdigit((unsigned char)str[1]) && !str[2]) {
		int idx = str[1] - '0';
		if(idx > 3 || !tex[idx]) return false;
		*res = tex[idx];
		return true;
	}
	return (*res = get_texture(str)) != 0;
}

// The index of a render-target texture, or -1.
int rt_index(const Texture *t)
{
	for(int i = 0; i < 4; i++) {
		if(t && t == tex[i]) return i;
	}
	return -1;
}

}  // namespace

// ---- effects ----

bool ImageFx::parse_script_args(const char **args)
{
	if(!args[0] || !args[1]) return false;

	long start = str_to_time(args[0]);
	long dur = str_to_time(args[1]);
	if(start < 0 || dur < 0) return false;

	set_time(start);
	set_duration(dur);
	return true;
}

void FxNegative::apply(unsigned long t)
{
	if(t >= time && t <= time + duration) {
		negative(Vector2(0, 0), Vector2(1, 1));
	}
}

bool FxFlash::parse_script_args(const char **args)
{
	if(!ImageFx::parse_script_args(args)) return false;
	return !args[2] || str_to_color(args[2], &color);
}

void FxFlash::apply(unsigned long t)
{
	flash(t, time, duration, color);
}

namespace {

const char *const half_size_macro = "HALF_SIZE_PASS";
const char *const black_leaves_frame_marker = "BLACK_LEAVES_FRAME";

int pow2_at_least(int n)
{
	int size = 1;
	while(size < n) size *= 2;
	return size;
}

// Makes *tex a 2D texture of at least w by h pixels.
void fit_texture(Texture **tex, int w, int h)
{
	int tw = pow2_at_least(w), th = pow2_at_least(h);
	if(*tex && (*tex)->buffer.width == tw && (*tex)->buffer.height == th) return;
	if(*tex) {
		delete_texture(*tex);
		delete *tex;
	}
	*tex = new Texture(tw, th, TEX_DIM_2D);
}

// How far round a render target's drawn rectangle an overlay that reads it
// may change the frame, in pixels: the bloom's reach, its filtering and the
// outlines a part draws round its meshes.
const int drawn_area_margin = 24;

// rect grown by margin on every side and kept within w by h; false when
// nothing of it is left.
bool grow_within(const int *rect, int margin, int w, int h, int *out)
{
	int x0 = rect[0] - margin, y0 = rect[1] - margin;
	int x1 = rect[0] + rect[2] + margin, y1 = rect[1] + rect[3] + margin;
	if(x0 < 0) x0 = 0;
	if(y0 < 0) y0 = 0;
	if(x1 > w) x1 = w;
	if(y1 > h) y1 = h;
	out[0] = x0;
	out[1] = y0;
	out[2] = x1 - x0;
	out[3] = y1 - y0;
	return out[2] > 0 && out[3] > 0;
}

void scissor_to(const int *rect)
{
	glScissor(rect[0], rect[1], rect[2], rect[3]);
	glEnable(GL_SCISSOR_TEST);
}

// Copies the frame buffer's lower-left w by h pixels into tex.
void copy_corner(Texture *tex, int w, int h)
{
	set_texture(0, tex);
	glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
	set_texture(0, 0);
}

void free_texture(Texture **tex)
{
	if(*tex) {
		delete_texture(*tex);
		delete *tex;
		*tex = 0;
	}
}

}  // namespace

FxOverlay::~FxOverlay()
{
	delete shader;
	delete half_shader;
	free_texture(&half_tex);
	free_texture(&saved_tex);
	delete half_draw;
}

// The first of the two passes: the half-size picture, drawn into a frame
// buffer object of its own where the driver has them; otherwise into the
// frame's lower-left quarter, saved and put back around it, and copied to
// half_tex.
void FxOverlay::apply_half_size_pass(const int *area)
{
	const GraphicsInitParameters *gp = get_graphics_init_parameters();
	int w = gp->x, h = gp->y;
	// At fast quality the soft bloom is worked out at a quarter of the
	// size each way: a sixteenth of the pixels instead of a quarter.
	int d = fast_quality() ? 4 : 2;
	int hw = (w + d - 1) / d, hh = (h + d - 1) / d;

	// The full-size pass reads the smaller picture, filtered, under its
	// own rectangle: that share of it and a texel more.
	int half_area[4] = {0, 0, hw, hh};
	bool bounded = false;
	if(area) {
		int halved[4] = {area[0] / d, area[1] / d, (area[2] + d - 1) / d + 1, (area[3] + d - 1) / d + 1};
		bounded = grow_within(halved, 2, hw, hh, half_area);
	}
	half_shader->set_parameter("screen_step", 1.0f / d);

	// Targets 0 and 1 hold the frame in their lower-left corner; the taps
	// stop at its last texel.
	float tw = (float)tex->buffer.width, th = (float)tex->buffer.height;
	Vector2 image_share(1.0f, 1.0f);
	int rt = rt_index(tex);
	if(rt == 0 || rt == 1) {
		int pw, ph;
		target_picture_size(rt, &pw, &ph);
		image_share = Vector2(pw / tw, ph / th);
	}
	half_shader->set_parameter("image_end", image_share - Vector2(0.5f / tw, 0.5f / th));

	if(!half_draw) half_draw = new ReducedDraw;
	Texture *picture;
	if(half_draw->begin(1.0f / d)) {
		if(bounded) scissor_to(half_area);
		set_alpha_blending(false);
		overlay(tex, Vector2(0, 0), Vector2(1, 1), Color(1, 1, 1, 1), half_shader, false);
		if(bounded) glDisable(GL_SCISSOR_TEST);
		half_draw->end();
		picture = half_draw->picture();
	} else {
		// The fallback draws at half size only.
		if(d != 2) {
			half_shader->set_parameter("screen_step", 0.5f);
			d = 2;
			hw = (w + 1) / 2;
			hh = (h + 1) / 2;
			if(bounded) {
				int halved[4] = {area[0] / 2, area[1] / 2, (area[2] + 1) / 2 + 1, (area[3] + 1) / 2 + 1};
				bounded = grow_within(halved, 2, hw, hh, half_area);
			}
		}
		draw_half_size_in_corner(bounded ? half_area : 0);
		picture = half_tex;
	}

	shader->set_parameter("half_size", 1);
	// The clamp's lower end: at least half a texel in, where filtering
	// reads the first texel alone.
	shader->set_parameter("half_texel", Vector2(0.5f / picture->buffer.width, 0.5f / picture->buffer.height));
	// From a screen pixel to the smaller picture's coordinates.
	shader->set_parameter("frag_to_half", Vector2((1.0f / d) / picture->buffer.width,
			(1.0f / d) / picture->buffer.height));
	shader->set_parameter("half_end", Vector2((hw - 0.5f) / picture->buffer.width,
			(hh - 0.5f) / picture->buffer.height));
	::set_texture(1, picture);
	select_texture_unit(0);
}

void FxOverlay::draw_half_size_in_corner(const int *half_area)
{
	const GraphicsInitParameters *gp = get_graphics_init_parameters();
	int w = gp->x, h = gp->y;
	int hw = (w + 1) / 2, hh = (h + 1) / 2;
	fit_texture(&half_tex, hw, hh);
	fit_texture(&saved_tex, hw, hh);

	copy_corner(saved_tex, hw, hh);
	set_viewport(0, 0, hw, hh);
	if(half_area) scissor_to(half_area);
	set_alpha_blending(false);
	overlay(tex, Vector2(0, 0), Vector2(1, 1), Color(1, 1, 1, 1), half_shader, false);
	copy_corner(half_tex, hw, hh);
	set_viewport(0, 0, w, h);

	// Put back texel for pixel: the texture matrix maps the corner's
	// rectangle onto the saved picture.
	Matrix4x4 m;
	m.set_scaling(Vector4((float)hw / saved_tex->buffer.width, (float)hh / saved_tex->buffer.height, 1, 1));
	select_texture_unit(0);
	glMatrixMode(GL_TEXTURE);
	load_matrix_gl(m);
	overlay(saved_tex, Vector2(0, 1.0f - (float)hh / h), Vector2((float)hw / w, 1),
			Color(1, 1, 1, 1), 0, false);
	glMatrixMode(GL_TEXTURE);
	glLoadIdentity();
	glMatrixMode(GL_MODELVIEW);
	if(half_area) glDisable(GL_SCISSOR_TEST);
}

void FxOverlay::set_shader(GfxProg *prog)
{
	if(prog != shader) {
		delete shader;
		shader = prog;
	}
}

bool FxOverlay::parse_script_args(const char **args)
{
	if(!ImageFx::parse_script_args(args)) return false;
	if(!args[2] || !parse_texture(args[2], false, &tex)) return false;

	if(args[3]) {
		unsigned int sdr = ::get_shader(args[3], SHADER_KIND_PIXEL);
		GfxProg *prog = sdr ? new GfxProg(0, sdr) : 0;
		if(prog) prog->link();
		if(!prog || !prog->is_linked()) {
			error("failed loading shader %s", args[3]);
			delete prog;
			return false;
		}
		set_shader(prog);
		black_leaves_frame = shader_mentions(args[3], black_leaves_frame_marker);
		delete half_shader;
		half_shader = 0;
		if(unsigned int half_sdr = get_shader_variant(args[3], SHADER_KIND_PIXEL, half_size_macro)) {
			half_shader = new GfxProg(0, half_sdr);
			half_shader->link();
			if(!half_shader->is_linked()) {
				error("failed loading shader %s", args[3]);
				return false;
			}
		}
	}
	return true;
}

void FxOverlay::apply(unsigned long t)
{
	if(t < time || t >= time + duration) return;

	if(shader) {
		float secs = (t - time) * 0.001f;
		float frac = secs / (duration * 0.001f);
		// Rises smoothly over the first quarter, falls over the last.
		float ease = frac < 0.25f || frac >= 0.75f ? fabs(sin(two_pi * frac)) : 1.0f;

		shader->set_parameter("time", secs);
		shader->set_parameter("t", frac);
		shader->set_parameter("ease", ease);
		shader->set_parameter("ease_sin", (float)sin(pi * frac));
		if(half_shader) {
			half_shader->set_parameter("time", secs);
			half_shader->set_parameter("t", frac);
			half_shader->set_parameter("ease", ease);
			half_shader->set_parameter("ease_sin", (float)sin(pi * frac));
		}
	}
	// Kept to what the target's part drew, when the shader allows it.
	const GraphicsInitParameters *gp = get_graphics_init_parameters();
	int drawn[4], area[4];
	bool bounded = false;
	if(shader && black_leaves_frame && gp && target_drawn_area(rt_index(tex), drawn)) {
		if(!grow_within(drawn, drawn_area_margin, gp->x, gp->y, area)) return;
		bounded = true;
	}

	bool two_pass = shader && half_shader && tex && gp;
	if(two_pass) {
		apply_half_size_pass(bounded ? area : 0);
		end_phase("overlay.half");
	}
	if(bounded) scissor_to(area);
	// Targets 0 and 1 hold the whole frame.
	int rt = rt_index(tex);
	bool texel_for_pixel = rt == 0 || rt == 1;
	if(texel_for_pixel) {
		// Unless the target holds a reduced picture, scaled up filtered.
		int pw, ph;
		target_picture_size(rt, &pw, &ph);
		texel_for_pixel = pw == gp->x && ph == gp->y;
	}
	// A render target laid over the whole frame meets it texel for pixel.
	if(texel_for_pixel) set_texture_read_filter(tex, GL_NEAREST);
	Vector2 start(0, 0), end(1, 1);
	// A picture file keeps its shape on any frame; a render target holds the
	// frame itself.
	if(tex && rt < 0) picture_span(tex, get_frame_aspect(), true, &start, &end);
	overlay(tex, start, end, Color(1, 1, 1, 1), shader, true);
	if(texel_for_pixel) set_texture_read_filter(tex, GL_LINEAR);
	if(bounded) glDisable(GL_SCISSOR_TEST);
	if(two_pass) {
		::set_texture(1, 0);
		select_texture_unit(0);
	}
}

bool FxFade::parse_script_args(const char **args)
{
	if(!ImageFx::parse_script_args(args)) return false;

	// Each of the four is optional, but only from the end.
	const char **rest = args + 2;
	if(!rest[0]) return true;
	if(!str_to_color(rest[0], &color1)) return false;
	if(!rest[1]) return true;
	if(!parse_texture(rest[1], true, &tex1)) return false;
	if(!rest[2]) return true;
	if(!str_to_color(rest[2], &color2)) return false;
	if(!rest[3]) return true;
	return parse_texture(rest[3], true, &tex2);
}

void FxFade::apply(unsigned long t)
{
	if(t < time || t >= time + duration) return;

	float s = (t - time) * 0.001f / (duration * 0.001f);

	if(tex1) {
		set_texture(0, tex1);
		enable_texture_unit(0);
	}
	if(tex2) {
		// previous x s + tex2 x (1 - s): from tex2 at the start to the
		// unit 0 picture at the end.
		set_texture(1, tex2);
		enable_texture_unit(1);
		// The interpolation reads the constant's alpha (OpenGL's default
		// operand for its third source), so s goes there too: an opaque
		// grey would hold the picture on the unit 0 result throughout.
		set_texture_constant(1, Color(s, s, s, s));
		set_texture_unit_color(1, TOP_LERP, TARG_PREV, TARG_TEXTURE, TARG_CONSTANT);
	}

	set_alpha_blending(true);
	set_blend_func(BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA);
	set_lighting(false);

	// Component by component: Color arithmetic clamps every intermediate
	// result to 0..1 and would lose a falling channel.
	Color c(color1.r + (color2.r - color1.r) * s,
			color1.g + (color2.g - color1.g) * s,
			color1.b + (color2.b - color1.b) * s,
			color1.a + (color2.a - color1.a) * s);
	draw_scr_quad(Vector2(0, 0), Vector2(1, 1), c, true);

	set_lighting(true);
	set_alpha_blending(false);
	if(tex2) disable_texture_unit(1);
	if(tex1) disable_texture_unit(0);
}

void add_image_fx(ImageFx *fx)
{
	fx_list.push_back(fx);
}

void remove_image_fx(ImageFx *fx)
{
	for(std::list<ImageFx*>::iterator it = fx_list.begin(); it != fx_list.end(); ++it) {
		if(*it == fx) {
			fx_list.erase(it);
			return;
		}
	}
}

void apply_image_fx(unsigned long t)
{
	for(ImageFx *fx : fx_list) {
		fx->apply(t);
		end_phase(fx->phase_name());
	}
}

// ---- drawing ----

void picture_span(const Texture *tex, float frame_aspect, bool to_sides,
		Vector2 *start, Vector2 *end)
{
	*start = Vector2(0.0f, 0.0f);
	*end = Vector2(1.0f, 1.0f);
	if(!tex || tex->buffer.height <= 0 || !(frame_aspect > 0.0f)) return;
	const float picture_frame_aspect = 4.0f / 3.0f;  // a square picture's frame
	float width = picture_frame_aspect * tex->buffer.width / tex->buffer.height;
	float half = 0.5f * width / frame_aspect;
	// Within a thousandth of the frame: exactly the frame, as drawn before
	// frames came in other shapes.
	if(fabsf(half - 0.5f) < 5e-4f || (to_sides && half < 0.5f)) return;
	start->x = 0.5f - half;
	end->x = 0.5f + half;
}

void overlay(Texture *tex, const Vector2 &start, const Vector2 &end, const Color &col,
		GfxProg *prog, bool reset_blend)
{
	glMatrixMode(GL_MODELVIEW);
	glPushMatrix();
	glLoadIdentity();
	glMatrixMode(GL_PROJECTION);
	glPushMatrix();
	glLoadIdentity();
	glOrtho(0, 1, 1, 0, 0, 1);

	set_lighting(false);
	set_zbuffering(false);
	set_backface_culling(false);
	if(reset_blend) {
		set_alpha_blending(true);
		set_blend_func(BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA);
	}

	int rt = rt_index(tex);
	if(tex) {
		// Bound before the unit is enabled, so that the enabled target is
		// this texture's and not the unit's previous one.
		set_texture(0, tex);
		enable_texture_unit(0);
		disable_texture_unit(1);
		set_texture_unit_color(0, TOP_REPLACE, TARG_TEXTURE, TARG_PREV, TARG_NONE);
		set_texture_unit_alpha(0, TOP_MODULATE, TARG_TEXTURE, TARG_COLOR, TARG_NONE);
		set_texture_coord_index(0, 0);
		set_texture_addressing(0, TEXADDR_CLAMP, TEXADDR_CLAMP);
		if(rt >= 0) {
			// The screen image fills only the lower-left part of the target.
			glMatrixMode(GL_TEXTURE);
			load_matrix_gl(tex_mat[rt]);
		}
	}
	if(prog) {
		set_gfx_program(prog);
	}

	emit_scr_quad(start, end, col);

	if(prog) {
		set_gfx_program(0);
	}
	if(tex) {
		select_texture_unit(0);
		if(rt >= 0) {
			glMatrixMode(GL_TEXTURE);
			glLoadIdentity();
		}
		set_texture_addressing(0, TEXADDR_WRAP, TEXADDR_WRAP);
		disable_texture_unit(0);
	}
	if(reset_blend) {
		set_alpha_blending(false);
	}

	set_backface_culling(true);
	set_zbuffering(true);
	set_lighting(true);
	glMatrixMode(GL_PROJECTION);
	glPopMatrix();
	glMatrixMode(GL_MODELVIEW);
	glPopMatrix();
}

void flash(unsigned long t, unsigned long center, unsigned long width, const Color &col)
{
	long h = (long)(width / 2);
	long lt = (long)t, lc = (long)center;
	if(lt < lc - h || lt >= lc + h) return;

	// 1 at the centre, 0 a quarter width away, negative (and so clamped to
	// nothing) in the outer quarters.
	float a = cos(pi * (t * 0.001 - center * 0.001) / (width * 0.001 * 0.5));
	overlay(0, Vector2(0, 0), Vector2(1, 1), Color(col.r, col.g, col.b, a), 0, true);
}

void negative(const Vector2 &start, const Vector2 &end)
{
	set_alpha_blending(true);
	set_blend_func(BLEND_ONE_MINUS_DST_COLOR, BLEND_ZERO);
	overlay(0, start, end, Color(1, 1, 1, 1), 0, false);
	set_alpha_blending(false);
}

void radial_blur(Texture *tex, float amount, const Vector2 &center, bool additive)
{
	set_alpha_blending(true);
	set_blend_func(BLEND_SRC_ALPHA, additive ? BLEND_ONE : BLEND_ONE_MINUS_SRC_ALPHA);

	int passes = (int)((amount + 1.0f) * 20.0f);
	if(passes > 0) {
		float step = amount / passes;
		for(int i = 0; i < passes; i++) {
			float scale = 1.0f + i * step;
			Vector2 start = center + (Vector2(0, 0) - center) * scale;
			Vector2 end = center + (Vector2(1, 1) - center) * scale;
			float alpha = (float)(passes - 1 - i) / passes;
			overlay(tex, start, end, Color(1, 1, 1, alpha), 0, false);
		}
	}
	set_alpha_blending(false);
}

void dir_blur(Texture *tex, float amount, int dir)
{
	float h = amount * 0.5f;
	int passes = (int)(h * 100.0f) / 2;
	if(passes < 1) return;
	float step = h / passes;

	for(int i = 0; i < passes; i++) {
		float offs = i * step;
		Vector2 disp = dir ? Vector2(0, offs) : Vector2(offs, 0);
		overlay(tex, Vector2(0, 1) + disp, Vector2(1, 0) + disp, Color(1, 1, 1, 1.0f - offs / h), 0, true);
	}
}

}  // namespace dsys

// ---- script colours ----

namespace {

// One component: starts with a digit or '.', then only digits and '.'
// up to the terminator. Returns the character after it, or null.
const char *parse_component(const char *s, float *val)
{
	if(!isdigit((unsigned char)*s) && *s != '.') return 0;
	const char *end = s;
	while(isdigit((unsigned char)*end) || *end == '.') end++;
	if(*end != ',' && *end != '>') return 0;
	*val = (float)strtod(s, 0);
	return end;
}

}  // namespace

bool str_to_color(const char *str, Color *col)
{
	if(!str || *str != '<') return false;

	float comp[4] = {0, 0, 0, 1};
	const char *s = str + 1;
	int n = 0;
	for(;;) {
		if(n == 4 || !(s = parse_component(s, comp + n))) return false;
		n++;
		if(*s == '>') break;
		s++;  // ','
	}
	if(n < 3 || s[1]) return false;

	*col = Color(comp[0], comp[1], comp[2], comp[3]);
	return true;
}
