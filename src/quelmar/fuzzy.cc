#include "quelmar/fuzzy.h"

#include "math/spline.h"

float Fuzzy::operator()() const
{
	if(range == 0.0f) return value;
	return value + frand(range) - 0.5f * range;
}

Vector3 FuzzyVec3::operator()() const
{
	// The draw order is part of the contract: seeded runs repeat exactly.
	float vz = z();
	float vy = y();
	float vx = x();
	return Vector3(vx, vy, vz);
}
