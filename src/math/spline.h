// Scalar cubic spline kernels, evaluated per coordinate by the curves, and a
// few numeric helpers. A kernel takes the four control values of one
// coordinate as (c0, c1, c2, c3) = (x, y, z, w) and a parameter t.
#ifndef MATH_SPLINE_H_
#define MATH_SPLINE_H_

#include "math/vector.h"

// Uniform cubic B-spline: (1, 4, 1)/6 weights at t = 0; does not pass
// through the control values.
float bspline(const Vector4 &c, float t);
// Catmull-Rom: c1 at t = 0 and c2 at t = 1.
float catmull_rom_spline(const Vector4 &c, float t);
// Cubic Bezier in Bernstein form: c0 at t = 0 and c3 at t = 1.
float bezier(const Vector4 &c, float t);
// The same on four points.
Vector3 bezier(const Vector3 &p0, const Vector3 &p1, const Vector3 &p2,
		const Vector3 &p3, float t);
// One third of the curve's derivative at t (de Casteljau's last segment).
Vector3 bezier_tangent(const Vector3 &p0, const Vector3 &p1, const Vector3 &p2,
		const Vector3 &p3, float t);

// rand() scaled to [0, range); follows srand().
float frand(float range);
// Distance from p to the infinite line through a and b; 0 when a equals b.
float dist_line(const Vector2 &a, const Vector2 &b, const Vector2 &p);
// Simpson's rule over [a, b] with the given number of steps (should be even);
// 0 when steps is 0 or negative.
float integral(float (*f)(float), float a, float b, int steps);
// The normal density at x, plus one.
float gaussian(float x, float mean, float sigma);

#endif  // MATH_SPLINE_H_
