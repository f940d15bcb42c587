// The named constants of the math library. Everything is single-precision
// float and angles are radians.
#ifndef MATH_CONSTANTS_H_
#define MATH_CONSTANTS_H_

const float pi = 3.1415927f;
const float half_pi = 1.5707964f;
const float quarter_pi = 0.7853982f;
const float two_pi = 6.2831855f;
const float three_half_pi = 4.712389f;
const float e = 2.7182817f;

const float xsmall_number = 1e-8f;
const float small_number = 1e-4f;
const float error_margin = 1e-6f;

// Linear interpolation: a at t = 0, b at t = 1.
inline float lerp(float a, float b, float t)
{
	return a + (b - a) * t;
}

#endif  // MATH_CONSTANTS_H_
