// A small fixed-seed pseudo-random generator, so that every build of the
// show's images produces the same pixels whatever the C library's rand() does.
#ifndef GEN_IMAGES_RNG_H_
#define GEN_IMAGES_RNG_H_

#include <stdint.h>

// xorshift64* with a splitmix64-scrambled seed.
class Rng {
public:
	explicit Rng(uint64_t seed);

	uint32_t next_u32();
	// Uniform in [0, 1).
	float next_float();
	// Uniform in [lo, hi).
	float range(float lo, float hi) { return lo + (hi - lo) * next_float(); }

private:
	uint64_t state;
};

#endif  // GEN_IMAGES_RNG_H_
