// Textures for curves drawn as strokes: wide quads whose texture runs along
// the stroke in s (0 at its start, 1 at its end) and across it in t (0 on one
// edge, 1 on the other). The strokes are blended additively and tinted by
// their colour, so the textures are white light on black, with the same
// light in alpha for blending that uses it. Both ends and both edges fade to
// black, so wrapping filters add nothing at the borders.
#include <math.h>

#include "canvas.h"
#include "images.h"
#include "noise.h"

namespace {

const int length = 256;  // along the stroke
const int across = 64;

// Light across the stroke at distance d from its middle (0) to its edge (1):
// a hot core inside a wide halo, 1 in the middle and black at the edge.
float profile(float d, float core, float halo, float halo_gain)
{
	float c = expf(-(d / core) * (d / core));
	float h = halo_gain * expf(-(d / halo) * (d / halo));
	return (c + h) / (1.0f + halo_gain) * smoothstep(1.0f, 0.8f, d);
}

void store(Canvas &img, int x, int y, float v)
{
	v = clamp01(v);
	img.at(x, y) = Rgba(v, v, v, v);
}

// A bright head near the stroke's end with a tail fading back to its start:
// the lit window that runs along the logo. The tail keeps enough light, and
// the core enough width, for the letters it passes to read at a glance.
bool make_pulse(const std::string &path)
{
	Canvas img(length, across);
	Noise noise(77);
	const float head = 0.9f;
	for(int x = 0; x < length; x++) {
		float s = (x + 0.5f) / length;
		float along;
		if(s < head) {
			float t = s / head;
			along = (0.3f + 0.7f * powf(t, 1.5f)) * (0.85f + 0.15f * noise.noise(s * 24.0f, 0.5f, 0.5f));
			along *= smoothstep(0.0f, 0.06f, s);
		} else {
			float t = (s - head) / 0.035f;
			along = expf(-t * t);
		}
		// The head swells a little.
		float swell = expf(-powf((s - head) / 0.06f, 2.0f));
		for(int y = 0; y < across; y++) {
			float d = fabsf((y + 0.5f) / across * 2.0f - 1.0f);
			float v = along * profile(d, 0.3f + 0.1f * swell, 0.6f, 0.5f) * (0.85f + 0.35f * swell);
			store(img, x, y, v);
		}
	}
	return img.save_png(path, true);
}

// An even strand with a bright growing tip at the end, a soft start and small
// beads of light along it; a broad core, so that the strands read as lines
// of light rather than hairlines.
bool make_strand(const std::string &path)
{
	Canvas img(length, across);
	const float tip = 0.955f;
	for(int x = 0; x < length; x++) {
		float s = (x + 0.5f) / length;
		float along = 0.85f + 0.15f * powf(0.5f + 0.5f * cosf(s * 2.0f * 3.14159265f * 12.0f), 6.0f);
		along *= smoothstep(0.0f, 0.05f, s);
		along += 0.45f * expf(-powf((s - tip) / 0.02f, 2.0f));
		along *= smoothstep(1.0f, 0.975f, s);
		for(int y = 0; y < across; y++) {
			float d = fabsf((y + 0.5f) / across * 2.0f - 1.0f);
			store(img, x, y, along * profile(d, 0.32f, 0.6f, 0.5f));
		}
	}
	return img.save_png(path, true);
}

}  // namespace

bool make_stroke_images(const std::string &dir)
{
	bool ok = make_pulse(dir + "pulse.png");
	ok = make_strand(dir + "pulse2.png") && ok;
	return ok;
}
