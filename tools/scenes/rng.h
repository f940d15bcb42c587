// A small fixed-seed generator, so that every run of the generators writes
// the same files whatever the C library's rand() does.
#ifndef TOOLS_SCENES_RNG_H_
#define TOOLS_SCENES_RNG_H_

#include <stdint.h>

struct Rng {
	uint32_t state;

	explicit Rng(uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}

	// xorshift32: never returns to 0 from a non-zero state.
	uint32_t next()
	{
		state ^= state << 13;
		state ^= state >> 17;
		state ^= state << 5;
		return state;
	}

	// Uniform in [0, 1).
	float uniform() { return (next() >> 8) * (1.0f / 16777216.0f); }

	// Uniform in [lo, hi).
	float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
};

#endif  // TOOLS_SCENES_RNG_H_
