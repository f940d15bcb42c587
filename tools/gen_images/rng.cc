#include "rng.h"

Rng::Rng(uint64_t seed)
{
	// splitmix64 spreads small seeds over the whole state; xorshift needs it
	// to be non-zero.
	uint64_t z = seed + 0x9e3779b97f4a7c15ull;
	z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
	z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
	state = (z ^ (z >> 31)) | 1;
}

uint32_t Rng::next_u32()
{
	state ^= state >> 12;
	state ^= state << 25;
	state ^= state >> 27;
	return (uint32_t)((state * 0x2545f4914f6cdd1dull) >> 32);
}

float Rng::next_float()
{
	return (next_u32() >> 8) * (1.0f / 16777216.0f);
}
