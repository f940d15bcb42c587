/*
 * Draws the scenes' texture images procedurally and writes them into the data directory's img
 * folder: six opaque 256-pixel-square JPEGs and three alpha-shaped PNG sprites. Each JPEG maker
 * builds one or two fbm_image fields from TileNoise lattices. It then shapes them with bands,
 * grids, flutes or streaks and turns colours into 32-bit pixels with pack. Sprites come from
 * sprite_image, which samples a radial shape function over the square [-1, 1] x [-1, 1].
 * write_scene_textures runs the makers in table order and stops at the first write that fails.
 */
#include "scene_textures.h"

#include <math.h>

#include <string>
#include <vector>

#include "image_write.h"
#include "rng.h"

namespace {

const int tex_size = 256;

// Value noise on a lattice that wraps every `period` cells, so images built
// from it tile seamlessly.
class TileNoise {
public:
	// Holds one random value per lattice point, period * period in all; period must be positive,
	// or cell's modulo divides by zero.
	TileNoise(int period, uint32_t seed) : period(period), values(period * period)
	{
		Rng rng(seed);
		for(float &v : values) v = rng.uniform();
	}

	// x and y in lattice cells; the result is in [0, 1].
	float at(float x, float y) const
	{
		// floorf rather than a cast, so negative coordinates pick the cell below instead of
		// rounding towards zero.
		int x0 = (int)floorf(x), y0 = (int)floorf(y);
		// The smoothstep weight keeps the slope continuous across cell borders; for example, t =
		// 0.25 gives 0.15625.
		float fx = smooth(x - x0), fy = smooth(y - y0);
		float a = cell(x0, y0), b = cell(x0 + 1, y0);
		float c = cell(x0, y0 + 1), d = cell(x0 + 1, y0 + 1);
		// Bilinear blend of the four corners, so the result never leaves the range of the corner
		// values.
		return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
	}

private:
	static float smooth(float t) { return t * t * (3 - 2 * t); }

	float cell(int x, int y) const
	{
		// The double modulo wraps negatives too: with period 4, x = -1 gives (-1 + 4) % 4 = 3.
		x = ((x % period) + period) % period;
		y = ((y % period) + period) % period;
		return values[y * period + x];
	}

	int period;
	std::vector<float> values;
};

// Noise images are built whole, octave by octave, so each lattice is made once.
std::vector<float> fbm_image(int size, int base_period, int octaves, uint32_t seed)
{
	// Starts at zero because each octave adds into it.
	std::vector<float> img(size * size, 0);
	float weight = 1, total = 0;
	int period = base_period;
	for(int i = 0; i < octaves; i++) {
		// Each octave gets its own seed, so the octaves do not repeat one lattice.
		TileNoise noise(period, seed + i * 7919);
		for(int y = 0; y < size; y++) {
			for(int x = 0; x < size; x++) {
				// Pixel x maps to lattice x * period / size, for example 64 pixels per cell at
				// size 256 and period 4. Pixel size would land on period, which wraps to 0, so the
				// image tiles.
				img[y * size + x] += noise.at((float)x * period / size, (float)y * period / size) * weight;
			}
		}
		// Weights run 1, 0.5, 0.25 and so on. Dividing by their sum (1.96875 for six octaves)
		// keeps every pixel in [0, 1].
		total += weight;
		weight *= 0.5f;
		// Doubling keeps a whole number of cells across the image, so every octave tiles too.
		period *= 2;
	}
	for(float &v : img) v /= total;
	return img;
}

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

uint32_t pack(float r, float g, float b, float a = 1)
{
	// Adding 0.5 before truncation rounds to nearest: 0.5 gives 128.
	uint32_t ir = (uint32_t)(clamp01(r) * 255 + 0.5f);
	uint32_t ig = (uint32_t)(clamp01(g) * 255 + 0.5f);
	uint32_t ib = (uint32_t)(clamp01(b) * 255 + 0.5f);
	uint32_t ia = (uint32_t)(clamp01(a) * 255 + 0.5f);
	// Alpha goes in the top byte, then red, green and blue.
	return (ia << 24) | (ir << 16) | (ig << 8) | ib;
}

// Sandy, pebbled ground.
std::vector<uint32_t> ground_image()
{
	std::vector<float> base = fbm_image(tex_size, 4, 6, 11);
	std::vector<float> grain = fbm_image(tex_size, 32, 3, 12);
	std::vector<uint32_t> px(tex_size * tex_size);
	for(int i = 0; i < tex_size * tex_size; i++) {
		float n = base[i], g = grain[i];
		// Ramps from 0 at n = 0.45 to 1 at n = 0.7, darkening the patches.
		float patch = clamp01((n - 0.45f) * 4);
		// Only grain above 0.68 raises pebbles; for example, g = 0.8 adds 0.3 to the lightness.
		float pebble = g > 0.68f ? (g - 0.68f) * 2.5f : 0;
		float l = 0.55f + 0.35f * n - 0.2f * patch + pebble;
		px[i] = pack(0.62f * l + 0.05f, 0.5f * l + 0.03f, 0.36f * l, 1);
	}
	return px;
}

// Layered rock for the platforms' sides and undersides.
std::vector<uint32_t> rock_image()
{
	std::vector<float> base = fbm_image(tex_size, 4, 6, 21);
	std::vector<uint32_t> px(tex_size * tex_size);
	for(int y = 0; y < tex_size; y++) {
		for(int x = 0; x < tex_size; x++) {
			float n = base[y * tex_size + x];
			float v = (float)y / tex_size;
			// Strata: bands across v, bent by the noise; eight per repeat tile.
			float band = 0.5f + 0.5f * sinf((v * 8 + n * 1.5f) * 6.2831853f);
			// The lightness spans about 0.35 to 0.9 before pack clamps the tinted colour.
			float l = 0.35f + 0.4f * n + 0.15f * band;
			px[y * tex_size + x] = pack(0.55f * l + 0.08f, 0.45f * l + 0.06f, 0.4f * l + 0.05f, 1);
		}
	}
	return px;
}

// Paving slabs in a 4 x 4 grid with dark joints, each slab its own shade.
std::vector<uint32_t> slab_image()
{
	std::vector<float> base = fbm_image(tex_size, 8, 5, 31);
	Rng rng(32);
	float shade[16];
	for(float &s : shade) s = rng.range(0.8f, 1.05f);
	std::vector<uint32_t> px(tex_size * tex_size);
	// Each slab is 64 pixels square.
	const int cell = tex_size / 4;
	for(int y = 0; y < tex_size; y++) {
		for(int x = 0; x < tex_size; x++) {
			// edge is the distance to the nearest side of the pixel's own slab. For example, x =
			// 65 gives cx = 1, so it lies in a joint.
			int cx = x % cell, cy = y % cell;
			int edge = cx < cy ? cx : cy;
			int far_edge = (cell - 1 - cx) < (cell - 1 - cy) ? (cell - 1 - cx) : (cell - 1 - cy);
			if(far_edge < edge) edge = far_edge;
			float n = base[y * tex_size + x];
			float s = shade[(y / cell) * 4 + x / cell];
			float l;
			// Pixels 0, 1, 62 and 63 of each cell form the joints, so slabs meet across 4 dark
			// pixels, including across the tile seam.
			if(edge < 2) {
				l = 0.25f;
			} else {
				// A slight bevel towards the joints.
				float bevel = edge < 6 ? 0.85f + 0.03f * edge : 1.0f;
				// The bevel rises from 0.91 at edge 2 to 1.0 at edge 5, so there is no step where
				// it ends at 6.
				l = (0.6f + 0.35f * n) * s * bevel;
			}
			px[y * tex_size + x] = pack(0.78f * l, 0.76f * l, 0.72f * l, 1);
		}
	}
	return px;
}

// Fluted stone for columns and pillars; the flutes run along v.
std::vector<uint32_t> column_image()
{
	std::vector<float> base = fbm_image(tex_size, 4, 5, 41);
	std::vector<uint32_t> px(tex_size * tex_size);
	for(int y = 0; y < tex_size; y++) {
		for(int x = 0; x < tex_size; x++) {
			float u = (float)x / tex_size;
			// |cos(8 pi u)| has eight humps across u, ending where it began so the image wraps;
			// sqrtf flattens the crests.
			float flute = sqrtf(fabsf(cosf(u * 3.14159265f * 8)));
			float n = base[y * tex_size + x];
			// 1 - |sin| reaches 1 only where the noisy argument is near a whole number, and the
			// 12th power thins that into narrow dark veins.
			float vein = powf(1 - fabsf(sinf((u * 2 + n * 3) * 3.14159265f)), 12.0f);
			float l = 0.5f + 0.3f * flute + 0.2f * n - 0.25f * vein;
			px[y * tex_size + x] = pack(0.95f * l, 0.9f * l, 0.8f * l, 1);
		}
	}
	return px;
}

// Hammered bronze for the fire bowl.
std::vector<uint32_t> bronze_image()
{
	// The fine field at period 16 makes the hammer dents; the coarse one at period 4 places the
	// patina patches.
	std::vector<float> base = fbm_image(tex_size, 16, 4, 51);
	std::vector<float> coarse = fbm_image(tex_size, 4, 3, 52);
	std::vector<uint32_t> px(tex_size * tex_size);
	for(int i = 0; i < tex_size * tex_size; i++) {
		float dent = base[i], n = coarse[i];
		float l = 0.45f + 0.5f * dent;
		float patina = clamp01((n - 0.55f) * 3);
		float r = 0.75f * l, g = 0.5f * l, b = 0.25f * l;
		// Blends each channel towards (0.3, 0.55, 0.45) by the patina amount.
		px[i] = pack(r + (0.3f - r) * patina, g + (0.55f - g) * patina, b + (0.45f - b) * patina, 1);
	}
	return px;
}

// Brushed gold for the greetings' lettering: long streaks along u.
std::vector<uint32_t> brushed_image()
{
	// The inner braces free the two lattices once fine is filled.
	std::vector<float> fine(tex_size * tex_size);
	{
		// Stretch the noise: 64 cells across v, 2 along u.
		TileNoise streak(64, 61), streak2(128, 62);
		for(int y = 0; y < tex_size; y++) {
			for(int x = 0; x < tex_size; x++) {
				float u = (float)x / tex_size, v = (float)y / tex_size;
				// Across the image u covers only 2 or 4 cells while v covers 64 or 128, so
				// features stretch into streaks along u.
				fine[y * tex_size + x] = 0.6f * streak.at(u * 2, v * 64) + 0.4f * streak2.at(u * 4, v * 128);
			}
		}
	}
	std::vector<uint32_t> px(tex_size * tex_size);
	for(int y = 0; y < tex_size; y++) {
		float v = (float)y / tex_size;
		// One cosine period down the image, brightest at v = 0.3.
		float sheen = 0.5f + 0.5f * cosf((v - 0.3f) * 6.2831853f);
		for(int x = 0; x < tex_size; x++) {
			float l = 0.55f + 0.25f * fine[y * tex_size + x] + 0.2f * sheen;
			px[y * tex_size + x] = pack(1.0f * l, 0.82f * l, 0.5f * l, 1);
		}
	}
	return px;
}

// Particle sprites: white, shaped by alpha, so the particle colour tints them.
std::vector<uint32_t> sprite_image(int size, float (*shape)(float dx, float dy))
{
	std::vector<uint32_t> px(size * size);
	for(int y = 0; y < size; y++) {
		for(int x = 0; x < size; x++) {
			// Samples pixel centres; at size 64, x = 0 maps to about -0.984.
			float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
			float a = clamp01(shape(dx, dy));
			// The core runs a little hotter than the rim.
			float w = 0.75f + 0.25f * a;
			// The colour stays between 0.75 and 1 while alpha carries the shape.
			px[y * size + x] = pack(w, w, w, a);
		}
	}
	return px;
}

float flame_shape(float dx, float dy)
{
	float r2 = dx * dx + dy * dy;
	// The shape is zero outside the unit circle, and the factor (1 - r2) fades it to zero at the
	// rim.
	if(r2 >= 1) return 0;
	return expf(-r2 * 4.5f) * (1 - r2);
}

float spark_shape(float dx, float dy)
{
	float r2 = dx * dx + dy * dy;
	if(r2 >= 1) return 0;
	float core = expf(-r2 * 30);
	float glow = 0.35f * expf(-r2 * 6);
	// Two thin streaks along the axes: each term is narrow across one axis (rate 40) and long
	// along the other (rate 3).
	float rays = expf(-fabsf(dx) * 40) * expf(-fabsf(dy) * 3) + expf(-fabsf(dy) * 40) * expf(-fabsf(dx) * 3);
	return (core + glow + 0.6f * rays) * (1 - r2);
}

float halo_shape(float dx, float dy)
{
	float r = sqrtf(dx * dx + dy * dy);
	if(r >= 1) return 0;
	// The second term adds a ring peaking at r = 0.55.
	return 0.6f * expf(-r * r * 3) * (1 - r) + 0.25f * expf(-(r - 0.55f) * (r - 0.55f) * 60);
}

}  // namespace

bool write_scene_textures(const char *data_dir)
{
	std::string img = std::string(data_dir) + "/img/";
	struct Jpeg {
		const char *name;
		std::vector<uint32_t> (*make)();
	};
	const Jpeg jpegs[] = {
		{"ground.jpg", ground_image},
		{"rock.jpg", rock_image},
		{"plattop.jpg", slab_image},
		{"column.jpg", column_image},
		{"bronze.jpg", bronze_image},
		{"grtmetal.jpg", brushed_image}
	};
	// Returns at the first failed write, leaving the later images unwritten.
	for(const Jpeg &j : jpegs) {
		std::vector<uint32_t> px = j.make();
		if(!write_jpeg((img + j.name).c_str(), tex_size, tex_size, px.data(), 90)) return false;
	}

	struct Sprite {
		const char *name;
		int size;
		float (*shape)(float, float);
	};
	const Sprite sprites[] = {
		{"flame.png", 64, flame_shape},
		{"spark.png", 64, spark_shape},
		{"halo.png", 128, halo_shape}
	};
	for(const Sprite &s : sprites) {
		std::vector<uint32_t> px = sprite_image(s.size, s.shape);
		if(!write_png((img + s.name).c_str(), s.size, s.size, px.data(), true)) return false;
	}
	return true;
}
