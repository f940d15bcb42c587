// The credits, wrapped around a drum: a wide open cylinder lying on its side
// across the screen, whose texture runs around the circumference in s and
// along the axis in t. The drum turns, so the credits roll past the viewer
// like a film's: each line of text lies along the axis (screen horizontal)
// and the lines follow each other around the circumference (screen
// vertical). On the side facing the viewer, growing s runs down the screen
// and the image's top rows lie at the screen's left, so the text is laid
// out in an upright page (axis across, circumference down) and stored
// transposed.
//
// The drum is about 9.4 times as long around as along its axis, the texture
// 8 times as wide as tall, so the glyphs are drawn a little wider than tall
// to look right on the drum. The blurred copy is the glow a shader adds
// around the letters.
#include <math.h>

#include <algorithm>

#include "canvas.h"
#include "images.h"
#include "text.h"

namespace {

const int around = 4096;  // texture width: the circumference
const int along = 512;    // texture height: the axis
const float circumference = 2.0f * 3.14159265f * 60.0f;
const float axis_length = 40.0f;
// Texels per unit around and along the drum; glyphs are widened by their
// ratio.
const float glyph_aspect = (along / axis_length) / (around / circumference);
const float margin = 28.0f;

enum FontKind { SERIF_BOLD, SANS, SANS_BOLD };

struct Line {
	const char *text;
	FontKind font;
	float size;      // glyph height in texels (around the drum)
	float tracking;  // in texels
	Rgba colour;
	float gap;       // space above the line, in texels
};

const Rgba gold(1.0f, 0.82f, 0.48f);
const Rgba label(0.50f, 0.84f, 0.96f);
const Rgba white(1.0f, 1.0f, 1.0f);

// The credits, block by block around the drum; blocks are spaced evenly so
// one is in view at a time.
struct Block {
	Line lines[2];
};

const Block blocks[] = {
	{{{"Torvaskel", SERIF_BOLD, 92.0f, 3.0f, gold, 0.0f},
	  {"a QTRZ production", SANS, 32.0f, 2.0f, label, 40.0f}}},
	{{{"code", SANS, 32.0f, 6.0f, label, 0.0f},
	  {"Fenwick", SANS_BOLD, 72.0f, 2.0f, white, 34.0f}}},
	{{{"graphics", SANS, 32.0f, 6.0f, label, 0.0f},
	  {"Mirelle", SANS_BOLD, 72.0f, 2.0f, white, 34.0f}}},
	{{{"music", SANS, 32.0f, 6.0f, label, 0.0f},
	  {"Oktavo", SANS_BOLD, 72.0f, 2.0f, white, 34.0f}}},
	{{{"released at", SANS, 32.0f, 4.0f, label, 0.0f},
	  {"Glimmerex 2007", SANS_BOLD, 64.0f, 1.0f, white, 34.0f}}},
	{{{"thanks for watching", SANS, 32.0f, 3.0f, label, 0.0f},
	  {"QTRZ", SERIF_BOLD, 96.0f, 14.0f, gold, 36.0f}}},
};
const int block_count = sizeof blocks / sizeof blocks[0];

// Sets the font for a line, shrunk where the line would not fit between the
// margins.
void fit_line(Font &font, const Line &line)
{
	float size = line.size;
	font.set_tracking(line.tracking);
	font.set_size(size * glyph_aspect, size);
	float w = font.measure(line.text);
	if(w > along - 2.0f * margin) {
		size *= (along - 2.0f * margin) / w;
		font.set_size(size * glyph_aspect, size);
	}
}

}  // namespace

bool make_credits_images(const std::string &dir, const std::string &font_dir)
{
	Font fonts[3];
	if(!fonts[SERIF_BOLD].open(font_dir + "DejaVuSerif-Bold.ttf") || !fonts[SANS].open(font_dir + "DejaVuSans.ttf")
			|| !fonts[SANS_BOLD].open(font_dir + "DejaVuSans-Bold.ttf")) {
		return false;
	}

	// The upright page: x along the axis, y around the drum.
	Canvas page(along, around);
	Plane cover(along, around);
	for(int b = 0; b < block_count; b++) {
		// Block centres sit between the page's ends, so no block is cut where
		// the texture wraps around.
		float centre = fmodf((b + 0.5f) / block_count + 0.5f, 1.0f) * around;

		float caps[2], height = 0.0f;
		for(int i = 0; i < 2; i++) {
			const Line &line = blocks[b].lines[i];
			fit_line(fonts[line.font], line);
			caps[i] = fonts[line.font].cap_height();
			height += caps[i] + line.gap;
		}
		float baseline = centre - 0.5f * height;
		for(int i = 0; i < 2; i++) {
			const Line &line = blocks[b].lines[i];
			Font &font = fonts[line.font];
			fit_line(font, line);
			baseline += line.gap + caps[i];
			std::fill(cover.v.begin(), cover.v.end(), 0.0f);
			font.draw_centred(cover, line.text, 0.5f * along, baseline);
			int y0 = (int)(baseline - 2.0f * caps[i]), y1 = (int)(baseline + caps[i]);
			for(int y = y0 < 0 ? 0 : y0; y < around && y <= y1; y++) {
				for(int x = 0; x < along; x++) {
					float c = cover.at(x, y);
					if(c <= 0.0f) continue;
					Rgba &p = page.at(x, y);
					p = p + line.colour * c;
					p.a = clamp01(p.a + c);
				}
			}
		}
	}

	Canvas img(around, along);
	for(int y = 0; y < along; y++) {
		for(int x = 0; x < around; x++) {
			img.at(x, y) = page.at(y, x);
		}
	}
	bool ok = img.save_png(dir + "credits.png", true);

	// The glow: wider than the letters' strokes and brightened, as the
	// blurred copy is added faintly and a plain blur of thin strokes is dim.
	// It wraps around the drum but not off its ends.
	img.blur(10.0f, true, false);
	for(Rgba &p : img.px) p = p * 1.8f;
	ok = img.save_png(dir + "credits_blur.png", true) && ok;
	return ok;
}
