// A small pseudo-random generator with a fixed seed, so that every noise
// burst and detune phase comes out the same on every build.
#ifndef GEN_MUSIC_RNG_H_
#define GEN_MUSIC_RNG_H_

#include <stdint.h>

// xorshift64* (Vigna): fast, and good enough for audio noise.
class Rng {
public:
	explicit Rng(uint64_t seed) : state(seed ? seed : 0x9e3779b97f4a7c15ull) {}

	uint64_t next()
	{
		state ^= state >> 12;
		state ^= state << 25;
		state ^= state >> 27;
		return state * 0x2545f4914f6cdd1dull;
	}
	// Uniform in [0, 1).
	float uniform() { return (float)(next() >> 40) * (1.0f / 16777216.0f); }
	// Uniform in [-1, 1): white noise.
	float bipolar() { return uniform() * 2.0f - 1.0f; }

private:
	uint64_t state;
};

#endif  // GEN_MUSIC_RNG_H_
