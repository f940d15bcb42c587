// Gradient noise over three dimensions and its fractal sums, the raw material
// of the clouds, the brushed metal and the backgrounds.
#ifndef GEN_IMAGES_NOISE_H_
#define GEN_IMAGES_NOISE_H_

#include <stdint.h>

class Noise {
public:
	// The lattice's gradients come from a generator seeded with `seed`.
	explicit Noise(uint64_t seed);

	// Smooth noise in about [-1, 1], 0 at every lattice point.
	float noise(float x, float y, float z) const;

	// As noise(), but the lattice repeats every px, py, pz cells (each 1 to
	// 256), so that an image spanning whole periods tiles without a seam.
	float noise_periodic(float x, float y, float z, int px, int py, int pz) const;

	// A sum of octaves, each at twice the frequency and `gain` times the
	// amplitude of the one before, scaled back to about [-1, 1].
	float fbm(float x, float y, float z, int octaves, float gain = 0.5f) const;

	// The periodic fractal sum: the periods double with the frequency, so the
	// sum repeats with the periods of the first octave. Each period times
	// 2^(octaves - 1) must not exceed 256.
	float fbm_periodic(float x, float y, float z, int px, int py, int pz,
			int octaves, float gain = 0.5f) const;

private:
	unsigned char perm[512];
};

#endif  // GEN_IMAGES_NOISE_H_
