// Image effects: full-screen treatments laid over the finished frame
// (fades, flashes, negatives, textured overlays), scheduled by the script's
// FX command with an absolute start time and a duration in demo
// milliseconds, and the immediate drawing functions they rest on.
//
// Drawing uses normalised screen coordinates: (0, 0) is the top-left
// corner and (1, 1) the bottom-right. Everything that draws needs the GL
// context current; main thread only.
#ifndef DSYS_FX_H_
#define DSYS_FX_H_

#include "gfx/color.h"
#include "math/vector.h"

class GfxProg;
class ReducedDraw;
class Texture;

namespace dsys {

class ImageFx {
public:
	ImageFx() : time(0), duration(0) {}
	virtual ~ImageFx() {}

	ImageFx(const ImageFx &) = delete;
	ImageFx &operator=(const ImageFx &) = delete;

	// Reads the script arguments after the effect kind: start time and
	// duration, then the effect's own. False when one is missing or invalid.
	virtual bool parse_script_args(const char **args);
	virtual void set_time(unsigned long time) { this->time = time; }
	virtual void set_duration(unsigned long duration) { this->duration = duration; }
	// Draws the effect as it looks at demo time t, when it is active then.
	virtual void apply(unsigned long t) = 0;
	// The effect's kind, naming its phase of a frame for a profiler.
	virtual const char *phase_name() const = 0;

	unsigned long get_time() const { return time; }
	unsigned long get_duration() const { return duration; }

protected:
	unsigned long time;      // start, demo milliseconds
	unsigned long duration;  // milliseconds
};

// Inverts the frame from time to time + duration, both included.
class FxNegative : public ImageFx {
public:
	virtual void apply(unsigned long t);
	virtual const char *phase_name() const { return "negative"; }
};

// A flash peaking at time, duration wide; arguments: start, duration and
// an optional colour (white by default).
class FxFlash : public ImageFx {
public:
	FxFlash() : color(1, 1, 1, 1) {}
	virtual bool parse_script_args(const char **args);
	virtual void apply(unsigned long t);
	virtual const char *phase_name() const { return "flash"; }
	virtual void set_color(const Color &col) { color = col; }
	const Color &get_color() const { return color; }

protected:
	Color color;
};

// A texture over the whole screen, optionally through a pixel shader that
// the effect owns; arguments: start, duration, texture ("t0" to "t3" or an
// image file) and an optional pixel-shader file.
//
// A pixel shader that mentions HALF_SIZE_PASS is drawn in two passes: first
// compiled with that macro defined, over half the screen's size, and then
// as it is, over the whole screen, with the first pass's picture on unit 1
// as "half_size" (gl_FragCoord.xy times the uniform "half_texel" addresses
// it; "half_end" is the texture coordinate of its last texel's centre).
// Work that may be done at half the resolution, such as a soft bloom, costs
// a quarter there. The frame buffer's lower-left quarter, where the first
// pass draws, is saved and put back before the second (drivers with frame
// buffer objects draw the first pass into a picture of its own instead).
//
// A pixel shader that mentions BLACK_LEAVES_FRAME declares that it leaves
// the frame as it is wherever its texture, and the texture round it, is
// black. Over a render target whose part reported the rectangle it drew
// on, both passes then run only round that rectangle.
class FxOverlay : public ImageFx {
public:
	FxOverlay() : tex(0), shader(0), half_shader(0), half_tex(0), saved_tex(0),
		half_draw(0), black_leaves_frame(false) {}
	virtual ~FxOverlay();
	virtual bool parse_script_args(const char **args);
	virtual void apply(unsigned long t);
	virtual const char *phase_name() const { return "overlay"; }
	virtual void set_texture(Texture *tex) { this->tex = tex; }
	// Takes ownership of the program (the previous one is destroyed).
	virtual void set_shader(GfxProg *prog);
	Texture *get_texture() const { return tex; }
	GfxProg *get_shader() const { return shader; }

protected:
	Texture *tex;
	GfxProg *shader;
	GfxProg *half_shader;  // the half-size pass, or null for one pass
	Texture *half_tex;     // the half-size pass's picture
	Texture *saved_tex;    // the frame's lower-left quarter meanwhile
	ReducedDraw *half_draw;  // the half-size pass's own frame buffer
	bool black_leaves_frame;

	// area: the screen rectangle (x, y, w, h) the passes are kept to, or
	// null for the whole screen.
	void apply_half_size_pass(const int *area);
	// Without frame buffer objects: the half-size pass in the frame's
	// lower-left quarter (kept to half_area unless null), copied to
	// half_tex, and the quarter put back.
	void draw_half_size_in_corner(const int *half_area);
};

// A fade between two colours (and optionally from a second texture to a
// first); arguments: start, duration, then optional start colour, first
// texture, end colour and second texture ("0" for no texture).
class FxFade : public ImageFx {
public:
	FxFade() : color1(0, 0, 0, 1), color2(1, 1, 1, 1), tex1(0), tex2(0) {}
	virtual bool parse_script_args(const char **args);
	virtual void apply(unsigned long t);
	virtual const char *phase_name() const { return "fade"; }

	const Color &get_color1() const { return color1; }
	const Color &get_color2() const { return color2; }
	Texture *get_tex1() const { return tex1; }
	Texture *get_tex2() const { return tex2; }

protected:
	Color color1, color2;
	Texture *tex1, *tex2;
};

// The scheduled effects, applied in the order added. The list refers to
// the effects without owning them.
void add_image_fx(ImageFx *fx);
// Takes the first entry equal to fx out of the list; nothing when absent.
void remove_image_fx(ImageFx *fx);
// Applies every scheduled effect at demo time t.
void apply_image_fx(unsigned long t);

// Draws a screen rectangle in col, textured with tex and shaded by prog
// when they are not null. A render-target texture is mapped so that its
// screen image fills the rectangle. With reset_blend, blends by source
// alpha; otherwise the caller's blending stays in force.
void overlay(Texture *tex, const Vector2 &start, const Vector2 &end, const Color &col,
		GfxProg *prog = 0, bool reset_blend = true);
// Where a picture made for the 4:3 frame lies on a frame of frame_aspect
// (width over height), in the screen fractions overlay takes: as tall as
// the frame and centred, as wide as its shape says. A square picture fills
// a 4:3 frame (the pictures' pixels are a third wider than tall), a picture
// twice as wide as tall reaches as far again, beyond the sides of a 4:3
// frame and into those of wider ones. Where it is narrower than the frame,
// to_sides widens it to the frame's sides; otherwise it stands in the
// middle with the frame's sides left alone.
void picture_span(const Texture *tex, float frame_aspect, bool to_sides,
		Vector2 *start, Vector2 *end);
// A full-screen flash of col's colour at time t: opaque at center, fading
// out a quarter width from it, nothing outside the window of width.
void flash(unsigned long t, unsigned long center, unsigned long width, const Color &col);
// Turns every pixel of the rectangle into 1 minus its colour.
void negative(const Vector2 &start, const Vector2 &end);
// A zoom blur of tex about center: passes scaled up to 1 + amount, fading.
void radial_blur(Texture *tex, float amount, const Vector2 &center, bool additive = false);
// A directional blur of tex (vertical when dir is non-zero), drawn upside
// down compared with overlay.
void dir_blur(Texture *tex, float amount, int dir);

}  // namespace dsys

// Reads a script colour "<r,g,b>" or "<r,g,b,a>" (no blanks, components
// starting with a digit or '.'). Returns false, leaving col alone, for
// anything else.
bool str_to_color(const char *str, Color *col);

#endif  // DSYS_FX_H_
