/*
 * Evaluates cubic curves one coordinate at a time and provides small numeric helpers. The B-spline
 * and Catmull-Rom kernels share one product of a basis matrix with the control values, scaled by a
 * constant. The Bezier forms and the tangent are written out directly. Random floats,
 * point-to-line distance, Simpson integration and a shifted normal density follow.
 */
#include "math/spline.h"

#include <math.h>
#include <stdlib.h>

namespace {

// (t³, t², t, 1) · (M · c) for a row-major 4x4 M.
float eval_kernel(const float (&mat)[4][4], float scale, const Vector4 &c, float t)
{
	// Only the last matrix row survives at t = 0, so the B-spline gives (c0 + 4·c1 + c2)·1/6 and
	// Catmull-Rom gives 2·c1·0.5 = c1.
	float tv[4] = {t * t * t, t * t, t, 1.0f};
	float res = 0.0f;
	for(int i = 0; i < 4; i++) {
		float row = mat[i][0] * c.x + mat[i][1] * c.y + mat[i][2] * c.z + mat[i][3] * c.w;
		res += tv[i] * row;
	}
	return res * scale;
}

const float bspline_mat[4][4] = {
	{-1, 3, -3, 1},
	{3, -6, 3, 0},
	{-3, 0, 3, 0},
	{1, 4, 1, 0}
};

const float catmull_rom_mat[4][4] = {
	{-1, 3, -3, 1},
	{2, -5, 4, -1},
	{-1, 0, 1, 0},
	{0, 2, 0, 0}
};

}  // namespace

float bspline(const Vector4 &c, float t)
{
	return eval_kernel(bspline_mat, 1.0f / 6.0f, c, t);
}

float catmull_rom_spline(const Vector4 &c, float t)
{
	return eval_kernel(catmull_rom_mat, 0.5f, c, t);
}

float bezier(const Vector4 &c, float t)
{
	float it = 1.0f - t;
	return it * it * it * c.x + 3.0f * t * it * it * c.y + 3.0f * t * t * it * c.z +
		t * t * t * c.w;
}

Vector3 bezier(const Vector3 &p0, const Vector3 &p1, const Vector3 &p2,
		const Vector3 &p3, float t)
{
	float it = 1.0f - t;
	return p0 * (it * it * it) + p1 * (3.0f * t * it * it) + p2 * (3.0f * t * t * it) +
		p3 * (t * t * t);
}

Vector3 bezier_tangent(const Vector3 &p0, const Vector3 &p1, const Vector3 &p2,
		const Vector3 &p3, float t)
{
	// Two de Casteljau rounds; the curve point itself would be lerp(r0, r1, t).
	Vector3 q0 = lerp(p0, p1, t);
	Vector3 q1 = lerp(p1, p2, t);
	Vector3 q2 = lerp(p2, p3, t);
	Vector3 r0 = lerp(q0, q1, t);
	Vector3 r1 = lerp(q1, q2, t);
	return r1 - r0;
}

float frand(float range)
{
	// rand() is below 2^31 on glibc (RAND_MAX = 2^31 − 1); the rounding to
	// float can still reach range itself, which the half-open interval excludes.
	float res = (float)((double)rand() / 2147483648.0 * range);
	if(range > 0.0f && res >= range) {
		res = nextafterf(range, 0.0f);
	}
	return res;
}

float dist_line(const Vector2 &a, const Vector2 &b, const Vector2 &p)
{
	Vector2 ab = b - a;
	float len_sq = ab.length_sq();
	if(len_sq == 0.0f) {
		return 0.0f;
	}
	// s is the projection parameter of p on ab; for a = (0,0), b = (2,0), p = (1,3): s = 2/4 =
	// 0.5, the foot is (1,0) and the distance is 3.
	float s = dot_product(ab, p - a) / len_sq;
	return (p - (a + ab * s)).length();
}

float integral(float (*f)(float), float a, float b, int steps)
{
	// No steps means no interval width to weigh the samples by.
	if(steps <= 0) {
		return 0.0f;
	}
	float h = (b - a) / (float)steps;
	float sum = 0.0f;
	for(int i = 0; i <= steps; i++) {
		// Simpson weights run 1, 4, 2, …, 4, 1; with steps = 2 over [0, 2] and f(x) = x², h = 1
		// gives (0 + 4 + 4)/3 = 8/3.
		float w = (i == 0 || i == steps) ? 1.0f : (i % 2 ? 4.0f : 2.0f);
		sum += f(a + (float)i * h) * w;
	}
	return sum * h / 3.0f;
}

float gaussian(float x, float mean, float sigma)
{
	float d = x - mean;
	return powf(e, -d * d / (2.0f * sigma * sigma)) / (sigma * sqrtf(two_pi)) + 1.0f;
}
