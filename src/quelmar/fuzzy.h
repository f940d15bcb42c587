// Random ranges: a value with a spread around it, sampled anew on every
// call. Sampling draws from frand (rand() underneath), so srand makes the
// sequence repeatable.
#ifndef QUELMAR_FUZZY_H_
#define QUELMAR_FUZZY_H_

#include "math/vector.h"

class Fuzzy {
public:
	float value;
	float range;  // full width of the spread, centred on value

	Fuzzy(float value = 0.0f, float range = 0.0f) : value(value), range(range) {}

	// value itself when range is exactly 0 (no random draw), otherwise
	// uniform over [value - range/2, value + range/2).
	float operator()() const;
};

class FuzzyVec3 {
public:
	Fuzzy x, y, z;

	FuzzyVec3() {}
	FuzzyVec3(const Fuzzy &x, const Fuzzy &y, const Fuzzy &z) : x(x), y(y), z(z) {}

	// Samples z first, then y, then x.
	Vector3 operator()() const;
};

#endif  // QUELMAR_FUZZY_H_
