// The title card shown while the show loads: the demo's name in gold over a
// night sky with an aurora, a glowing horizon and a grid floor running to it,
// the group and the party beneath.
//
// The card fills a 4:3 screen from a square texture, so it is laid out in
// "design" units of a 1024 x 768 screen and every vertical measure is
// stretched by 4/3 into the texture; glyphs are drawn taller by the same
// factor.
#include <math.h>

#include "canvas.h"
#include "images.h"
#include "noise.h"
#include "rng.h"
#include "text.h"

namespace {

const int size = 1024;
const float stretch = 4.0f / 3.0f;  // texture rows per design row
const float horizon = 540.0f;       // design row of the horizon
const float centre_x = 512.0f;

float design_y(int tex_y)
{
	return (tex_y + 0.5f) / stretch;
}

void paint_sky(Canvas &img)
{
	Noise noise(11);
	for(int y = 0; y < size; y++) {
		float dy = design_y(y);
		for(int x = 0; x < size; x++) {
			float dx = x + 0.5f;
			Rgba c;
			if(dy < horizon) {
				float t = dy / horizon;
				c = mix(Rgba(0.012f, 0.016f, 0.05f), Rgba(0.07f, 0.045f, 0.15f), t * t);
				// An aurora in a broad band behind the title, in two hues.
				float n = noise.fbm(dx / 300.0f, dy / 140.0f, 0.5f, 6);
				float m = noise.fbm(dx / 180.0f + 9.0f, dy / 320.0f, 3.5f, 4);
				float band = expf(-powf((dy - 320.0f) / 170.0f, 2.0f));
				float curtain = clamp01(0.5f + 1.4f * n) * band;
				Rgba hue = mix(Rgba(0.05f, 0.42f, 0.46f), Rgba(0.36f, 0.12f, 0.50f), clamp01(0.5f + 1.5f * m));
				c = c + hue * (0.55f * curtain * curtain);
				// The warm glow rising from the horizon.
				float rise = expf(-(horizon - dy) / 60.0f) * expf(-powf((dx - centre_x) / 420.0f, 2.0f));
				c = c + Rgba(0.55f, 0.18f, 0.22f, 0.0f) * (0.5f * rise);
			} else {
				float t = (dy - horizon) / (768.0f - horizon);
				c = mix(Rgba(0.06f, 0.03f, 0.09f), Rgba(0.01f, 0.008f, 0.02f), sqrtf(t));
			}
			c.a = 1.0f;
			img.at(x, y) = c;
		}
	}
}

void paint_stars(Canvas &img)
{
	Rng rng(2007);
	for(int i = 0; i < 420; i++) {
		float sx = rng.range(0.0f, 1024.0f);
		float sy = rng.range(0.0f, horizon - 20.0f);
		float bright = rng.next_float();
		bright = 0.15f + 0.85f * bright * bright * bright;
		// Thinner close to the horizon's glow.
		bright *= smoothstep(horizon - 10.0f, horizon - 160.0f, sy);
		float radius = 0.7f + 0.8f * bright;
		int x0 = (int)(sx - 4), x1 = (int)(sx + 4);
		int y0 = (int)((sy - 4) * stretch), y1 = (int)((sy + 4) * stretch);
		for(int y = y0; y <= y1; y++) {
			if(y < 0 || y >= size) continue;
			for(int x = x0; x <= x1; x++) {
				if(x < 0 || x >= size) continue;
				float ddx = x + 0.5f - sx, ddy = design_y(y) - sy;
				float g = expf(-(ddx * ddx + ddy * ddy) / (radius * radius));
				img.at(x, y) = img.at(x, y) + Rgba(0.85f, 0.9f, 1.0f, 0.0f) * (g * bright);
			}
		}
	}
}

// A floor of glowing lines running to the horizon, supersampled so that the
// thin far lines do not shimmer into steps.
void paint_grid(Canvas &img)
{
	const float eye = 90.0f;   // height of the eye above the floor, in floor units
	const float focal = 420.0f;
	const float spacing = 40.0f;
	const int ss = 4;
	for(int y = 0; y < size; y++) {
		float dy0 = y / stretch;
		if(dy0 + 1.0f / stretch <= horizon) continue;
		for(int x = 0; x < size; x++) {
			float sum = 0.0f;
			for(int sy = 0; sy < ss; sy++) {
				float dy = (y + (sy + 0.5f) / ss) / stretch;
				float below = dy - horizon;
				if(below <= 0.0f) continue;
				float depth = eye * focal / below;
				// Half a line's width in floor units: lines thin with depth,
				// but less than perspective alone would make them.
				float half = 0.6f + 0.9f * depth / focal;
				for(int sx = 0; sx < ss; sx++) {
					float dx = x + (sx + 0.5f) / ss - centre_x;
					float across = dx * depth / focal;
					float fa = fabsf(across / spacing - floorf(across / spacing + 0.5f)) * spacing;
					float fd = fabsf(depth / spacing - floorf(depth / spacing + 0.5f)) * spacing;
					float line = 0.0f;
					if(fa < half) line = 1.0f;
					if(fd < half * 1.4f) line = 1.0f;
					// Fade into the haze of the horizon.
					sum += line * expf(-depth / 1500.0f);
				}
			}
			float v = sum / (ss * ss);
			if(v <= 0.0f) continue;
			float dy = design_y(y);
			// Dimmer at the bottom edge, where the party's name sits.
			v *= 0.3f + 0.7f * smoothstep(768.0f, 640.0f, dy);
			Rgba col = mix(Rgba(0.95f, 0.30f, 0.55f), Rgba(0.25f, 0.65f, 0.95f), smoothstep(horizon, 768.0f, dy));
			img.at(x, y) = img.at(x, y) + col * (0.75f * v);
		}
	}
}

void paint_horizon_line(Canvas &img)
{
	for(int y = 0; y < size; y++) {
		float d = design_y(y) - horizon;
		float glow = expf(-d * d / 2.0f) * 0.9f + expf(-d * d / 60.0f) * 0.25f;
		if(glow < 0.001f) continue;
		for(int x = 0; x < size; x++) {
			float fade = expf(-powf((x + 0.5f - centre_x) / 380.0f, 2.0f));
			img.at(x, y) = img.at(x, y) + Rgba(1.0f, 0.52f, 0.40f, 0.0f) * (glow * (0.25f + 0.75f * fade));
		}
	}
}

// A hairline under the title, fading towards its ends, with a small diamond
// in the middle.
void paint_ornament(Canvas &img, float line_y)
{
	Rgba gold(1.0f, 0.82f, 0.52f, 0.0f);
	for(int y = 0; y < size; y++) {
		float dy = design_y(y) - line_y;
		for(int x = 0; x < size; x++) {
			float dx = x + 0.5f - centre_x;
			float line = expf(-dy * dy / 0.8f) * expf(-powf(dx / 230.0f, 4.0f));
			// The diamond: |x| + |y| below its radius, with a soft edge.
			float r = fabsf(dx) + fabsf(dy) * 1.2f;
			float diamond = smoothstep(7.5f, 6.0f, r);
			float v = line > diamond ? line : diamond;
			if(v > 0.001f) img.at(x, y) = img.at(x, y) + gold * (0.9f * v);
		}
	}
}

// Lays a text mask over the picture with a coloured glow around it.
void composite_text(Canvas &img, const Plane &mask, const Rgba &top, const Rgba &bottom,
		float top_y, float bottom_y, const Rgba &glow_col, float glow_sigma, float glow_gain)
{
	Plane glow = mask;
	glow.blur(glow_sigma, false, false);
	Plane shadow = mask;
	shadow.blur(3.0f, false, false);
	for(int y = 0; y < size; y++) {
		float t = clamp01((y - top_y) / (bottom_y - top_y));
		Rgba fill = mix(top, bottom, t);
		for(int x = 0; x < size; x++) {
			Rgba c = img.at(x, y);
			c = c + glow_col * (glow_gain * glow.at(x, y));
			// A soft dark edge keeps the letters apart from the glow.
			int sx = x - 3, sy = y - 5;
			if(sx >= 0 && sy >= 0) c = c * (1.0f - 0.45f * shadow.at(sx, sy));
			c = mix(c, fill, mask.at(x, y));
			c.a = 1.0f;
			img.at(x, y) = c;
		}
	}
}

void vignette(Canvas &img)
{
	for(int y = 0; y < size; y++) {
		float v = (y + 0.5f) / size * 2.0f - 1.0f;
		for(int x = 0; x < size; x++) {
			float u = (x + 0.5f) / size * 2.0f - 1.0f;
			float k = 1.0f - 0.38f * powf(clamp01((u * u + v * v) / 2.0f), 1.5f);
			Rgba &c = img.at(x, y);
			c = c * k;
			c.a = 1.0f;
		}
	}
}

}  // namespace

bool make_title_image(const std::string &dir, const std::string &font_dir)
{
	Font serif, sans, light;
	if(!serif.open(font_dir + "DejaVuSerif-Bold.ttf") || !sans.open(font_dir + "DejaVuSans-Bold.ttf")
			|| !light.open(font_dir + "DejaVuSans.ttf")) {
		return false;
	}

	Canvas img(size, size);
	paint_sky(img);
	paint_stars(img);
	paint_horizon_line(img);
	paint_grid(img);

	// The name: as large as fits in 80 % of the width.
	const float title_base = 318.0f;
	float title_px = 150.0f;
	serif.set_tracking(4.0f);
	serif.set_size(title_px, title_px * stretch);
	float w = serif.measure("Torvaskel");
	if(w > 800.0f) {
		title_px *= 800.0f / w;
		serif.set_size(title_px, title_px * stretch);
	}
	float cap = serif.cap_height();
	Plane title(size, size);
	serif.draw_centred(title, "Torvaskel", centre_x, title_base * stretch);
	composite_text(img, title, Rgba(1.0f, 0.95f, 0.74f), Rgba(0.92f, 0.52f, 0.16f),
			title_base * stretch - cap, title_base * stretch, Rgba(1.0f, 0.45f, 0.15f, 0.0f), 16.0f, 1.1f);

	paint_ornament(img, title_base + 46.0f);

	Plane group(size, size);
	sans.set_size(46.0f, 46.0f * stretch);
	sans.set_tracking(26.0f);
	sans.draw_centred(group, "QTRZ", centre_x, 448.0f * stretch);
	float group_cap = sans.cap_height();
	composite_text(img, group, Rgba(0.80f, 0.98f, 1.0f), Rgba(0.40f, 0.80f, 0.92f),
			448.0f * stretch - group_cap, 448.0f * stretch, Rgba(0.2f, 0.7f, 0.9f, 0.0f), 10.0f, 0.9f);

	Plane party(size, size);
	light.set_size(24.0f, 24.0f * stretch);
	light.set_tracking(7.0f);
	light.draw_centred(party, "Glimmerex 2007", centre_x, 722.0f * stretch);
	float party_cap = light.cap_height();
	composite_text(img, party, Rgba(0.92f, 0.90f, 1.0f), Rgba(0.72f, 0.70f, 0.88f),
			722.0f * stretch - party_cap, 722.0f * stretch, Rgba(0.5f, 0.3f, 0.8f, 0.0f), 6.0f, 0.6f);

	vignette(img);
	return img.save_jpeg(dir + "loading.jpg", 92);
}
