#include "noise.h"

#include <math.h>

#include "rng.h"

namespace {

float fade(float t)
{
	return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

float lerp(float a, float b, float t)
{
	return a + (b - a) * t;
}

// The twelve cube-edge directions of the gradients, four of them twice so
// that a hash picks one with a mask.
const float grad_x[16] = {1, -1, 1, -1, 1, -1, 1, -1, 0, 0, 0, 0, 1, 0, -1, 0};
const float grad_y[16] = {1, 1, -1, -1, 0, 0, 0, 0, 1, -1, 1, -1, 1, -1, 1, -1};
const float grad_z[16] = {0, 0, 0, 0, 1, 1, -1, -1, 1, 1, -1, -1, 0, 1, 0, -1};

inline float grad(int hash, float x, float y, float z)
{
	int h = hash & 15;
	return grad_x[h] * x + grad_y[h] * y + grad_z[h] * z;
}

// Interpolates the gradients of the cell whose corner indices are already
// reduced to the lattice's period; x, y, z are the offsets inside the cell.
inline float cell_noise(const unsigned char *perm, int x0, int x1, int y0, int y1, int z0, int z1,
		float x, float y, float z)
{
	int a0 = perm[x0], a1 = perm[x1];
	int b00 = perm[a0 + y0], b01 = perm[a0 + y1];
	int b10 = perm[a1 + y0], b11 = perm[a1 + y1];

	float u = fade(x), v = fade(y), w = fade(z);
	float c00 = lerp(grad(perm[b00 + z0], x, y, z), grad(perm[b10 + z0], x - 1, y, z), u);
	float c10 = lerp(grad(perm[b01 + z0], x, y - 1, z), grad(perm[b11 + z0], x - 1, y - 1, z), u);
	float c01 = lerp(grad(perm[b00 + z1], x, y, z - 1), grad(perm[b10 + z1], x - 1, y, z - 1), u);
	float c11 = lerp(grad(perm[b01 + z1], x, y - 1, z - 1), grad(perm[b11 + z1], x - 1, y - 1, z - 1), u);
	return lerp(lerp(c00, c10, v), lerp(c01, c11, v), w);
}

int wrap(int i, int period)
{
	int r = i % period;
	return r < 0 ? r + period : r;
}

}  // namespace

Noise::Noise(uint64_t seed)
{
	Rng rng(seed);
	for(int i = 0; i < 256; i++) {
		perm[i] = (unsigned char)i;
	}
	for(int i = 255; i > 0; i--) {
		int j = rng.next_u32() % (i + 1);
		unsigned char tmp = perm[i];
		perm[i] = perm[j];
		perm[j] = tmp;
	}
	for(int i = 0; i < 256; i++) {
		perm[i + 256] = perm[i];
	}
}

float Noise::noise_periodic(float x, float y, float z, int px, int py, int pz) const
{
	float fx = floorf(x), fy = floorf(y), fz = floorf(z);
	int ix = (int)fx, iy = (int)fy, iz = (int)fz;
	return cell_noise(perm, wrap(ix, px), wrap(ix + 1, px), wrap(iy, py), wrap(iy + 1, py),
			wrap(iz, pz), wrap(iz + 1, pz), x - fx, y - fy, z - fz);
}

float Noise::noise(float x, float y, float z) const
{
	float fx = floorf(x), fy = floorf(y), fz = floorf(z);
	int ix = (int)fx, iy = (int)fy, iz = (int)fz;
	return cell_noise(perm, ix & 255, (ix + 1) & 255, iy & 255, (iy + 1) & 255,
			iz & 255, (iz + 1) & 255, x - fx, y - fy, z - fz);
}

float Noise::fbm(float x, float y, float z, int octaves, float gain) const
{
	float sum = 0.0f, amp = 1.0f, norm = 0.0f;
	for(int i = 0; i < octaves; i++) {
		sum += amp * noise(x, y, z);
		norm += amp;
		amp *= gain;
		// Octaves are shifted apart so that their zeros at the lattice
		// points do not line up.
		x = x * 2.0f + 17.31f;
		y = y * 2.0f + 5.77f;
		z = z * 2.0f + 11.13f;
	}
	return sum / norm;
}

float Noise::fbm_periodic(float x, float y, float z, int px, int py, int pz,
		int octaves, float gain) const
{
	float sum = 0.0f, amp = 1.0f, norm = 0.0f;
	for(int i = 0; i < octaves; i++) {
		sum += amp * noise_periodic(x, y, z, px, py, pz);
		norm += amp;
		amp *= gain;
		// Whole-cell shifts keep each octave periodic.
		x = x * 2.0f + 17.0f;
		y = y * 2.0f + 5.0f;
		z = z * 2.0f + 11.0f;
		px *= 2;
		py *= 2;
		pz *= 2;
	}
	return sum / norm;
}
