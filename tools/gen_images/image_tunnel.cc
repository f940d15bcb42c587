// The tunnel's square: a glowing frame with an open middle. Forty of them
// stacked in depth and added onto the screen, weighted by alpha, make the
// tunnel's walls, so everything outside the frame is fully transparent and
// the colour is kept where alpha is zero too (no dark fringes when the
// texture is filtered).
#include <math.h>

#include "canvas.h"
#include "images.h"
#include "noise.h"

namespace {

const int size = 512;
// Out to here from the centre (1 at the border) alpha is zero; the tunnel
// leaves a little less than this undrawn.
const float open_middle = 0.6f;

// Distance from the centre in the square's own metric: 0 in the middle, 1
// on the border.
float square_radius(float u, float v)
{
	return fmaxf(fabsf(u), fabsf(v));
}

float band(float x, float lo, float hi, float soft)
{
	return smoothstep(lo - soft, lo + soft, x) * smoothstep(hi + soft, hi - soft, x);
}

}  // namespace

bool make_tunnel_image(const std::string &dir)
{
	Canvas img(size, size);
	Noise noise(404);
	const float px = 2.0f / size;  // one pixel in square units
	const Rgba deep(0.20f, 0.35f, 0.95f);
	const Rgba bright(0.70f, 0.95f, 1.00f);
	for(int y = 0; y < size; y++) {
		float v = (y + 0.5f) / size * 2.0f - 1.0f;
		for(int x = 0; x < size; x++) {
			float u = (x + 0.5f) / size * 2.0f - 1.0f;
			float r = square_radius(u, v);
			// Position along the frame's edge, for the panel pattern.
			float along = fabsf(u) > fabsf(v) ? v : u;

			// The frame's body: panels separated by thin gaps.
			float panel = band(r, 0.80f, 0.955f, px);
			float seam = fabsf(along * 8.0f - floorf(along * 8.0f + 0.5f));
			panel *= 0.55f + 0.45f * smoothstep(0.02f, 0.05f, seam);
			float grain = 0.8f + 0.2f * noise.fbm(u * 6.0f, v * 6.0f, 0.3f, 4);
			panel *= grain;

			// A bright inner rim and a thin outer one.
			float inner = expf(-powf((r - 0.775f) / 0.008f, 2.0f));
			float outer = expf(-powf((r - 0.935f) / 0.005f, 2.0f));
			// Light spilling inwards from the rim.
			float spill = r < 0.775f ? 0.35f * expf(-(0.775f - r) / 0.06f) : 0.0f;
			// Brighter corners.
			float corner = expf(-(powf(fabsf(u) - 0.87f, 2.0f) + powf(fabsf(v) - 0.87f, 2.0f)) / 0.004f);

			float a = clamp01(0.55f * panel + inner + 0.8f * outer + spill + 0.6f * corner);
			// Nothing at the texture's own border, so repeating edges stay dark.
			a *= smoothstep(0.995f, 0.975f, r);
			// The spill has faded below a level by here: the middle is see-
			// through exactly, dithering and all, so the tunnel need not
			// draw it.
			if(r < open_middle) a = 0.0f;

			float heat = clamp01(inner + outer + corner + 0.4f * spill);
			Rgba c = mix(deep, bright, heat);
			c.a = a;
			img.at(x, y) = c;
		}
	}
	return img.save_png(dir + "04.png", true);
}
