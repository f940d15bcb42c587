// The cylinder's surface: brushed steel whose streaks run around the
// cylinder, tiling in both directions so the seam where the texture meets
// itself cannot be seen; and the reflection map it shows, a sphere map of a
// photo studio (soft boxes over a grey floor).
#include <math.h>

#include <vector>

#include "canvas.h"
#include "images.h"
#include "math/vector.h"
#include "noise.h"
#include "rng.h"

namespace {

bool make_brushed_metal(const std::string &path)
{
	const int size = 512;
	Canvas img(size, size);
	Noise noise(505);
	// Each row of the brush gets its own small brightness offset.
	std::vector<float> row_jitter(size);
	Rng rng(506);
	for(float &j : row_jitter) j = rng.range(-1.0f, 1.0f);

	for(int y = 0; y < size; y++) {
		float v = (float)y / size;
		for(int x = 0; x < size; x++) {
			float u = (float)x / size;
			// Long streaks: slow along the brush, fast across it. Every
			// layer spans whole periods of its lattice, so the image tiles.
			float coarse = noise.noise_periodic(u * 4.0f, v * 64.0f, 0.5f, 4, 64, 256);
			float fine = noise.noise_periodic(u * 8.0f, v * 256.0f, 3.5f, 8, 256, 256);
			float sway = noise.noise_periodic(u * 16.0f, v * 16.0f, 7.5f, 16, 16, 256);
			float row = row_jitter[y] * (0.6f + 0.4f * sway);
			float blotch = noise.fbm_periodic(u * 3.0f, v * 3.0f, 1.5f, 3, 3, 256, 4);
			float grain = noise.noise_periodic(u * 128.0f, v * 128.0f, 9.5f, 128, 128, 256);

			float k = 0.60f + 0.07f * coarse + 0.06f * fine + 0.025f * row + 0.05f * blotch + 0.015f * grain;
			img.at(x, y) = Rgba(k * 0.99f, k * 1.01f, k * 1.04f);
		}
	}
	return img.save_jpeg(path, 92);
}

// A soft-edged rectangular light seen in direction `dir`, `w` by `h` wide
// (as sines of angles), its long side along `side`.
float soft_box(const Vector3 &r, const Vector3 &dir, const Vector3 &side, float w, float h)
{
	Vector3 d = dir.normalized();
	Vector3 s = side.normalized();
	Vector3 t = cross_product(d, s).normalized();
	s = cross_product(t, d);
	if(dot_product(r, d) <= 0.0f) return 0.0f;
	float a = fabsf(dot_product(r, s)), b = fabsf(dot_product(r, t));
	const float edge = 0.03f;
	return smoothstep(w + edge, w - edge, a) * smoothstep(h + edge, h - edge, b);
}

// The studio as seen in direction r (eye space: +y up, +z back towards the
// viewer).
Rgba studio(const Vector3 &r)
{
	Rgba c;
	if(r.y >= 0.0f) {
		c = mix(Rgba(0.62f, 0.62f, 0.64f), Rgba(0.26f, 0.32f, 0.44f), powf(r.y, 0.6f));
	} else {
		c = mix(Rgba(0.30f, 0.26f, 0.24f), Rgba(0.07f, 0.065f, 0.06f), powf(-r.y, 0.5f));
	}
	// A darker line where the backdrop meets the floor.
	c = c * (1.0f - 0.35f * expf(-r.y * r.y / 0.0015f));

	Rgba warm(1.0f, 0.95f, 0.86f), cool(0.86f, 0.93f, 1.0f);
	c = c + warm * (1.6f * soft_box(r, Vector3(-0.45f, 0.55f, 0.70f), Vector3(1, 0, 0), 0.22f, 0.14f));
	c = c + cool * (1.3f * soft_box(r, Vector3(0.75f, 0.20f, 0.35f), Vector3(0, 1, 0), 0.30f, 0.09f));
	// A long strip light overhead.
	c = c + warm * (1.2f * soft_box(r, Vector3(0.0f, 1.0f, -0.25f), Vector3(1, 0, 0), 0.70f, 0.05f));
	// A faint bounce from the floor on the left.
	c = c + Rgba(0.9f, 0.5f, 0.25f, 0.0f) * (0.25f * soft_box(r, Vector3(-0.8f, -0.3f, -0.2f), Vector3(0, 0, 1), 0.5f, 0.2f));
	c.a = 1.0f;
	return c;
}

// A sphere map: the image of the studio in a mirror ball seen from far
// away. The pixel at (x, y) of the unit disc has the ball's normal
// (x, y, sqrt(1 - x² - y²)); outside the disc the rim's colour continues.
bool make_reflection_map(const std::string &path)
{
	const int size = 512;
	const int ss = 3;
	Canvas img(size, size);
	for(int y = 0; y < size; y++) {
		for(int x = 0; x < size; x++) {
			Rgba sum;
			for(int sy = 0; sy < ss; sy++) {
				for(int sx = 0; sx < ss; sx++) {
					float nx = (x + (sx + 0.5f) / ss) / size * 2.0f - 1.0f;
					float ny = 1.0f - (y + (sy + 0.5f) / ss) / size * 2.0f;
					float rr = nx * nx + ny * ny;
					if(rr > 1.0f) {
						float k = 1.0f / sqrtf(rr);
						nx *= k;
						ny *= k;
						rr = 1.0f;
					}
					float nz = sqrtf(1.0f - rr);
					Vector3 r(2.0f * nz * nx, 2.0f * nz * ny, 2.0f * nz * nz - 1.0f);
					sum += studio(r);
				}
			}
			img.at(x, y) = sum * (1.0f / (ss * ss));
		}
	}
	return img.save_png(path, false);
}

}  // namespace

bool make_metal_images(const std::string &dir)
{
	bool ok = make_brushed_metal(dir + "metal.jpg");
	ok = make_reflection_map(dir + "refmap2.png") && ok;
	return ok;
}
