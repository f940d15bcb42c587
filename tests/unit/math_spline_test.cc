/*
 * Checks vmath's cubic kernels (Catmull-Rom, Bézier, B-spline) at the knots and for weights
 * summing to one. It compares the Bézier point and tangent against component-wise and numeric
 * results. It also covers point-to-line distance, Simpson integration, the gaussian and frand
 * helpers, and the Basis type's construction, matrix and rotations.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include "math/vmath.h"

namespace {

::testing::AssertionResult vec_near(const Vector3 &a, const Vector3 &b, float tol = 1e-5f)
{
	for(int i = 0; i < 3; i++) {
		if(!(fabsf(a[i] - b[i]) <= tol)) {
			return ::testing::AssertionFailure() << a << " is not " << b;
		}
	}
	return ::testing::AssertionSuccess();
}

TEST(MathSpline, KernelsAtTheKnots)
{
	Vector4 c(2, 5, -1, 4);
	// Catmull-Rom interpolates the middle two control values: t = 0 gives c1 = 5 and t = 1 gives
	// c2 = -1.
	EXPECT_FLOAT_EQ(catmull_rom_spline(c, 0), 5.0f);
	EXPECT_FLOAT_EQ(catmull_rom_spline(c, 1), -1.0f);
	EXPECT_FLOAT_EQ(bezier(c, 0), 2.0f);
	EXPECT_FLOAT_EQ(bezier(c, 1), 4.0f);
	// The B-spline approximates: (c0 + 4·c1 + c2)/6 and (c1 + 4·c2 + c3)/6.
	EXPECT_FLOAT_EQ(bspline(c, 0), 21.0f / 6.0f);
	EXPECT_FLOAT_EQ(bspline(c, 1), 5.0f / 6.0f);

	// Each kernel's weights sum to one.
	for(float t : {0.0f, 0.3f, 0.5f, 0.8f, 1.0f}) {
		// With every control value at 1, each kernel returns the sum of its weights.
		EXPECT_NEAR(bspline(Vector4(1, 1, 1, 1), t), 1.0f, 1e-6f) << "t " << t;
		EXPECT_NEAR(catmull_rom_spline(Vector4(1, 1, 1, 1), t), 1.0f, 1e-6f) << "t " << t;
		EXPECT_NEAR(bezier(Vector4(1, 1, 1, 1), t), 1.0f, 1e-6f) << "t " << t;
	}
	// At t = 0.5 the Bernstein weight on the last point is 0.5³ = 1/8, so a value of 8 there gives
	// 1.
	EXPECT_FLOAT_EQ(bezier(Vector4(0, 0, 0, 8), 0.5f), 1.0f);
}

TEST(MathSpline, BezierPointsAndTangent)
{
	Vector3 p0(0, 0, 0), p1(1, 2, 0), p2(3, 2, 1), p3(4, 0, -1);
	float t = 0.3f;
	Vector3 pt = bezier(p0, p1, p2, p3, t);
	// The vector overload must match the scalar kernel applied to each coordinate.
	EXPECT_NEAR(pt.x, bezier(Vector4(p0.x, p1.x, p2.x, p3.x), t), 1e-6f);
	EXPECT_NEAR(pt.z, bezier(Vector4(p0.z, p1.z, p2.z, p3.z), t), 1e-6f);

	// One third of the derivative.
	float h = 1e-3f;
	// Central difference with h = 1e-3; float rounding limits its accuracy, hence the 1e-3
	// tolerance below.
	Vector3 deriv = (bezier(p0, p1, p2, p3, t + h) - bezier(p0, p1, p2, p3, t - h)) / (2 * h);
	EXPECT_TRUE(vec_near(bezier_tangent(p0, p1, p2, p3, t), deriv / 3.0f, 1e-3f));

	for(float s : {0.0f, 0.5f, 1.0f}) {
		// Evenly spaced collinear points give a derivative of (3,0,0) at every t, and a third of
		// it is (1,0,0).
		EXPECT_TRUE(vec_near(bezier_tangent(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0),
				Vector3(3, 0, 0), s), Vector3(1, 0, 0)));
	}
}

TEST(MathSpline, DistanceToLine)
{
	struct Case {
		Vector2 a, b, p;
		float dist;
	} cases[] = {
		{Vector2(0, 0), Vector2(2, 0), Vector2(5, 3), 3},    // beyond b: the line is infinite
		{Vector2(0, 0), Vector2(2, 0), Vector2(1, -2), 2},
		{Vector2(0, 0), Vector2(1, 1), Vector2(1, 0), sqrtf(0.5f)},
		{Vector2(1, 1), Vector2(1, 1), Vector2(5, 3), 0},    // degenerate line
	};
	for(const Case &c : cases) {
		// In the third case the distance from (1,0) to the line y = x is 1/√2.
		EXPECT_NEAR(dist_line(c.a, c.b, c.p), c.dist, 1e-6f);
	}
}

float square(float x)
{
	return x * x;
}

float sine(float x)
{
	return sinf(x);
}

TEST(MathSpline, SimpsonIntegral)
{
	// Simpson's rule is exact for quadratics, so even two steps give 1/3.
	EXPECT_NEAR(integral(square, 0, 1, 2), 1.0f / 3.0f, 1e-6f);
	EXPECT_NEAR(integral(sine, 0, pi, 20), 2.0f, 1e-4f);
	// A step count of zero or below gives 0.
	EXPECT_EQ(integral(square, 0, 1, 0), 0.0f);
	EXPECT_EQ(integral(square, 0, 1, -1), 0.0f);
}

TEST(MathSpline, GaussianAndRandom)
{
	// The expected values are the normal density plus one: at x equal to the mean 2 with sigma 1
	// that is 1/√(2π) + 1.
	EXPECT_NEAR(gaussian(2, 2, 1), 1.0f / sqrtf(two_pi) + 1.0f, 1e-6f);
	EXPECT_NEAR(gaussian(3, 2, 1), expf(-0.5f) / sqrtf(two_pi) + 1.0f, 1e-5f);
	// x = 1, mean 2, sigma 0.5: the exponent is −1²/(2·0.25) = −2, and the density is divided by
	// sigma·√(2π).
	EXPECT_NEAR(gaussian(1, 2, 0.5f), expf(-2.0f) / (0.5f * sqrtf(two_pi)) + 1.0f, 1e-5f);

	// Reseeding with 7 must reproduce the first draw, and every draw must lie in [0, 10).
	srand(7);
	float first = frand(10);
	for(int i = 0; i < 1000; i++) {
		float r = frand(10);
		EXPECT_GE(r, 0.0f);
		EXPECT_LT(r, 10.0f);
	}
	srand(7);
	EXPECT_EQ(frand(10), first);
	EXPECT_EQ(frand(0), 0.0f);
}

TEST(MathBasis, ConstructionAndMatrix)
{
	Basis unit;
	EXPECT_EQ(unit.i, Vector3(1, 0, 0));
	EXPECT_EQ(unit.j, Vector3(0, 1, 0));
	EXPECT_EQ(unit.k, Vector3(0, 0, 1));
	EXPECT_EQ(unit.create_rotation_matrix(), Matrix3x3());

	// Built from the direction +z, the basis comes out as the identity axes.
	Basis from_dir(Vector3(0, 0, 1), false);
	EXPECT_TRUE(vec_near(from_dir.i, Vector3(1, 0, 0)));
	EXPECT_TRUE(vec_near(from_dir.j, Vector3(0, 1, 0)));
	EXPECT_TRUE(vec_near(from_dir.k, Vector3(0, 0, 1)));

	// Looking along +x: k = dir, i = up × k.
	Basis side(Vector3(1, 0, 0), true);
	EXPECT_TRUE(vec_near(side.i, Vector3(0, 0, -1)));
	EXPECT_TRUE(vec_near(side.j, Vector3(0, 1, 0)));

	// The axes are the matrix columns.
	Basis b(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9));
	// The matrix constructor is row-major, so these rows read with the columns equal to i (1,2,3),
	// j (4,5,6) and k (7,8,9).
	EXPECT_EQ(b.create_rotation_matrix(), Matrix3x3(1, 4, 7, 2, 5, 8, 3, 6, 9));
	EXPECT_TRUE(vec_near(Vector3(1, 0, 0).transformed(side.create_rotation_matrix()), side.i));
}

TEST(MathBasis, Rotations)
{
	Basis b;
	// Euler angles: a quarter turn about z takes i to +y and j to −x.
	b.rotate(0, 0, half_pi);
	EXPECT_TRUE(vec_near(b.i, Vector3(0, 1, 0)));
	EXPECT_TRUE(vec_near(b.j, Vector3(-1, 0, 0)));

	Basis q;
	q.rotate(Vector3(0, 0, 1), half_pi);
	EXPECT_TRUE(vec_near(q.i, b.i));
	EXPECT_TRUE(vec_near(q.j, b.j));
	EXPECT_TRUE(vec_near(q.k, b.k));

	// Axes go through the matrix as points, so a translation moves them.
	Matrix4x4 m;
	m.set_translation(Vector3(1, 0, 0));
	Basis t;
	t.rotate(m);
	EXPECT_TRUE(vec_near(t.i, Vector3(2, 0, 0)));
	EXPECT_TRUE(vec_near(t.k, Vector3(1, 0, 1)));
}

}  // namespace
