// Backdrops that the script lays over the parts that draw only thin light on
// black: "intro_bg.png" with the logo stroke, a night over a glowing horizon
// with a grid floor running into it, and "dcurve_bg.png" with the design
// strands, a deep violet and blue nebula with a glow in the middle. They are
// drawn over the finished frame in one blended pass (cheaper than drawing
// the part into a render target to lay it over them), so their alpha is kept
// low where the strokes run and each colour is divided by its alpha: what
// the blend adds is the light painted here, and the strokes below keep most
// of theirs.
#include <math.h>

#include "canvas.h"
#include "images.h"
#include "noise.h"
#include "rng.h"

namespace {

// Power-of-two sides, as every texture of the show. The middle square is
// the 4:3 frame (the overlay keeps the picture's shape, so a square fills a
// 4:3 frame); the picture runs on as far again to either side, for frames
// up to 8:3 wide. u and v are the 4:3 frame's fractions, u from -0.5 to 1.5.
const int frame_width = 1024, height = 1024;
const int side = frame_width / 2;
const int width = frame_width + 2 * side;

float frame_u(int x) { return (x - side + 0.5f) / frame_width; }

float gauss(float x, float sigma) { return expf(-(x / sigma) * (x / sigma)); }

// Sharp light on thin grid lines: 1 on a line, falling off over `soft`
// cells on both sides.
float grid_line(float x, float soft)
{
	float f = x - floorf(x);
	float d = fminf(f, 1.0f - f);
	return gauss(d, soft);
}

// Stores light `c` to be added with coverage `a` (0 to 1): the blend adds
// colour times alpha, so the colour is the light divided by the alpha.
void store_light(Canvas &img, int x, int y, Rgba c, float a)
{
	a = clamp01(a);
	float r = fmaxf(c.r, fmaxf(c.g, c.b));
	if(r > a) a = clamp01(r);  // the light needs that much coverage
	img.at(x, y) = a > 0 ? Rgba(c.r / a, c.g / a, c.b / a, a) : Rgba(0, 0, 0, 0);
}

// count stars between columns x0 and x0 + span of the canvas, in the top
// `bottom` share of it.
void add_stars(Canvas &img, uint64_t seed, int count, float x0, float span, float bottom,
		const Rgba &tint)
{
	Rng rng(seed);
	for(int i = 0; i < count; i++) {
		float x = x0 + rng.range(0, span - 1), y = rng.range(0, height * bottom);
		float b = rng.range(0.15f, 0.7f);
		b *= b;
		for(int dy = -2; dy <= 2; dy++) {
			for(int dx = -2; dx <= 2; dx++) {
				int px = (int)x + dx, py = (int)y + dy;
				if(px < 0 || py < 0 || px >= width || py >= height) continue;
				float w = b * gauss(hypotf(px - x, py - y), 0.9f);
				img.at(px, py) += tint * w;
			}
		}
	}
}

// Stars over the whole canvas: the 4:3 frame's as they always were, and as
// many again, for their width, on each side.
void add_star_field(Canvas &img, uint64_t seed, int count, float bottom, const Rgba &tint)
{
	add_stars(img, seed, count, side, frame_width, bottom, tint);
	int side_count = count * side / frame_width;
	add_stars(img, seed + 1000, side_count, 0, side, bottom, tint);
	add_stars(img, seed + 2000, side_count, side + frame_width, side, bottom, tint);
}

bool make_intro_backdrop(const std::string &path)
{
	Canvas img(width, height);
	Noise noise(1801);
	const float horizon = 0.76f;  // fraction of the height from the top
	for(int y = 0; y < height; y++) {
		float v = (y + 0.5f) / height;
		for(int x = 0; x < width; x++) {
			float u = frame_u(x);
			Rgba c(0.0f, 0.0f, 0.0f, 1.0f);
			if(v < horizon) {
				// Sky: black at the top to a teal haze over the horizon,
				// with faint drifting cloud.
				float h = (horizon - v) / horizon;
				float haze = powf(1.0f - h, 3.0f);
				c = mix(Rgba(0.005f, 0.01f, 0.025f), Rgba(0.04f, 0.2f, 0.19f), haze);
				float cloud = 0.5f + 0.5f * noise.fbm(u * 5.0f, v * 9.0f, 0.3f, 5);
				cloud = smoothstep(0.55f, 0.9f, cloud) * (0.3f + 0.7f * haze);
				c += Rgba(0.02f, 0.1f, 0.09f, 0) * cloud;
			} else {
				// Floor: a grid in perspective, bright near the eye and
				// dimming into the horizon's glow.
				float depth = 1.0f / (v - horizon + 0.002f);
				float wx = (u - 0.5f) * depth * 1.6f;
				float wz = depth * 0.9f;
				float near = smoothstep(40.0f, 4.0f, depth);
				float soft = 0.02f + 0.004f * depth;
				float lines = fmaxf(grid_line(wx, soft), grid_line(wz, soft));
				c = Rgba(0.01f, 0.03f, 0.03f) + Rgba(0.1f, 0.55f, 0.4f) * (lines * near);
			}
			// The horizon's glow, a little stronger in the middle.
			float band = gauss(v - horizon, 0.035f) * (0.7f + 0.3f * gauss(u - 0.5f, 0.35f));
			c += Rgba(0.15f, 0.55f, 0.42f, 0) * band;
			// A soft light behind the logo.
			float r = hypotf((u - 0.5f) * 1.333f, v - 0.5f);
			c += Rgba(0.02f, 0.07f, 0.06f, 0) * gauss(r, 0.3f);
			img.at(x, y) = c;
		}
	}
	add_star_field(img, 42, 260, 0.7f, Rgba(0.8f, 0.95f, 0.9f, 0));
	// Opaque under the horizon, where the logo never reaches; a thin veil
	// over the sky that the logo crosses.
	for(int y = 0; y < height; y++) {
		float v = (y + 0.5f) / height;
		float cover = mixf(0.22f, 1.0f, smoothstep(horizon - 0.06f, horizon + 0.01f, v));
		for(int x = 0; x < width; x++) store_light(img, x, y, img.at(x, y), cover);
	}
	return img.save_png(path, true);
}

bool make_dcurve_backdrop(const std::string &path)
{
	Canvas img(width, height);
	Noise noise(7707);
	for(int y = 0; y < height; y++) {
		float v = (y + 0.5f) / height;
		for(int x = 0; x < width; x++) {
			float u = frame_u(x);
			float r = hypotf((u - 0.5f) * 1.333f, v - 0.5f);
			// Deep blue, lighter towards the middle.
			Rgba c = mix(Rgba(0.015f, 0.015f, 0.06f), Rgba(0.1f, 0.06f, 0.24f), gauss(r, 0.6f));
			// Nebula: two layers of cloud, blue and violet.
			float n1 = 0.5f + 0.5f * noise.fbm(u * 3.0f, v * 3.0f, 0.1f, 6);
			float n2 = 0.5f + 0.5f * noise.fbm(u * 4.0f + 7.0f, v * 4.0f, 2.3f, 6);
			c += Rgba(0.05f, 0.1f, 0.34f, 0) * smoothstep(0.45f, 0.85f, n1);
			c += Rgba(0.36f, 0.1f, 0.45f, 0) * smoothstep(0.5f, 0.9f, n2) * gauss(r, 0.5f);
			// A violet glow where the two groups of strands meet.
			c += Rgba(0.22f, 0.05f, 0.26f, 0) * gauss(r, 0.25f);
			img.at(x, y) = c;
		}
	}
	add_star_field(img, 43, 320, 1.0f, Rgba(0.75f, 0.8f, 1.0f, 0));
	// The strands run everywhere: a veil that lets most of their light
	// through.
	for(int y = 0; y < height; y++) {
		for(int x = 0; x < width; x++) store_light(img, x, y, img.at(x, y), 0.3f);
	}
	return img.save_png(path, true);
}

}  // namespace

bool make_backdrops(const std::string &dir)
{
	bool ok = make_intro_backdrop(dir + "intro_bg.png");
	ok = make_dcurve_backdrop(dir + "dcurve_bg.png") && ok;
	return ok;
}
