#include <gtest/gtest.h>

#include <math.h>

#include <sstream>

#include "math/vmath.h"

namespace {

template <class V>
::testing::AssertionResult near(const V &a, const V &b, int n, float tol)
{
	for(int i = 0; i < n; i++) {
		if(!(fabsf(a[i] - b[i]) <= tol)) {
			return ::testing::AssertionFailure() << a << " is not " << b;
		}
	}
	return ::testing::AssertionSuccess();
}

::testing::AssertionResult vec_near(const Vector2 &a, const Vector2 &b, float tol = 1e-5f)
{
	return near(a, b, 2, tol);
}

::testing::AssertionResult vec_near(const Vector3 &a, const Vector3 &b, float tol = 1e-5f)
{
	return near(a, b, 3, tol);
}

TEST(MathVector, ConversionsBetweenSizes)
{
	EXPECT_EQ(Vector3(Vector2(2, 3)), Vector3(2, 3, 1));
	EXPECT_EQ(Vector4(Vector3(1, 2, 3)), Vector4(1, 2, 3, 1));
	EXPECT_EQ(Vector4(Vector2(1, 2)), Vector4(1, 2, 1, 1));
	// w is dropped, not divided by.
	EXPECT_EQ(Vector3(Vector4(2, 4, 6, 2)), Vector3(2, 4, 6));
	EXPECT_EQ(Vector2(Vector3(1, 2, 3)), Vector2(1, 2));
	EXPECT_EQ(Vector2(Vector4(1, 2, 3, 4)), Vector2(1, 2));
	EXPECT_EQ(Vector4(), Vector4(0, 0, 0, 0));
}

TEST(MathVector, SphericalCoordinates)
{
	struct Case {
		SphVector sph;
		Vector3 cart;
	} cases[] = {
		{SphVector(0, half_pi, 2), Vector3(2, 0, 0)},
		{SphVector(half_pi, half_pi, 2), Vector3(0, 0, 2)},  // theta turns +x towards +z
		{SphVector(1.0f, 0, 3), Vector3(0, 3, 0)},           // phi is measured from +y
		{SphVector(0, pi, 1), Vector3(0, -1, 0)},
	};
	for(const Case &c : cases) {
		EXPECT_TRUE(vec_near(Vector3(c.sph), c.cart));
		Vector3 assigned;
		assigned = c.sph;
		EXPECT_TRUE(vec_near(assigned, c.cart));
	}

	Vector3 v(1, -2, 0.5f);
	EXPECT_TRUE(vec_near(Vector3(SphVector(v)), v));
}

TEST(MathVector, ArithmeticAndProducts)
{
	Vector3 a(1, 2, 3), b(4, 5, 6);
	EXPECT_EQ(a + b, Vector3(5, 7, 9));
	EXPECT_EQ(b - a, Vector3(3, 3, 3));
	EXPECT_EQ(-a, Vector3(-1, -2, -3));
	EXPECT_EQ(a * 2.0f, 2.0f * a);
	EXPECT_FLOAT_EQ(dot_product(a, b), 32.0f);
	EXPECT_EQ(cross_product(Vector3(1, 0, 0), Vector3(0, 1, 0)), Vector3(0, 0, 1));
	EXPECT_FLOAT_EQ(Vector4(1, 1, 1, 1).length(), 2.0f);
	EXPECT_FLOAT_EQ(Vector2(3, 4).length_sq(), 25.0f);
	EXPECT_TRUE(vec_near(Vector3(0, 3, 4).normalized(), Vector3(0, 0.6f, 0.8f)));
	EXPECT_TRUE(vec_near(Vector2(0, 3).normalized(), Vector2(0, 1)));

	// Not guarded: a zero vector normalises to non-finite components.
	Vector3 zero;
	zero.normalize();
	EXPECT_FALSE(isfinite(zero.x));
}

TEST(MathVector, Vector2RotateAndAffineTransform)
{
	EXPECT_TRUE(vec_near(Vector2(1, 0).rotated(half_pi), Vector2(0, 1)));

	// The third column of the 3x3 is the translation.
	Matrix3x3 m;
	m.set_rotation(half_pi);
	m.translate(Vector2(5, 0));
	EXPECT_TRUE(vec_near(Vector2(1, 0).transformed(m), Vector2(0, 6)));
}

TEST(MathVector, Vector3Transforms)
{
	Matrix4x4 m;
	m.set_translation(Vector3(1, 2, 3));
	EXPECT_TRUE(vec_near(Vector3(0, 0, 0).transformed(m), Vector3(1, 2, 3)));
	// A Vector4 carries its own w: a direction (w = 0) is not translated.
	Vector4 dir = Vector4(1, 0, 0, 0).transformed(m);
	EXPECT_EQ(dir, Vector4(1, 0, 0, 0));

	// Euler rotation: z first, then x.
	EXPECT_TRUE(vec_near(Vector3(1, 0, 0).rotated(Vector3(half_pi, 0, half_pi)), Vector3(0, 0, 1)));
}

TEST(MathVector, ReflectionAndRefraction)
{
	Vector3 n(0, 1, 0);
	EXPECT_TRUE(vec_near(Vector3(1, -1, 0).reflection(n), Vector3(1, 1, 0)));
	// The 2D form has the opposite sign.
	EXPECT_TRUE(vec_near(Vector2(1, -1).reflection(Vector2(0, 1)), Vector2(-1, -1)));

	Vector3 v = Vector3(1, -1, 0).normalized();
	EXPECT_TRUE(vec_near(v.refraction(n, 1.3f, 1.3f), v));

	// Into a denser medium: Snell's law, bending towards the normal.
	Vector3 into = v.refraction(n, 1.0f, 1.5f);
	EXPECT_NEAR(into.length(), 1.0f, 1e-5f);
	EXPECT_LT(into.y, 0.0f);
	EXPECT_NEAR(into.x, v.x / 1.5f, 1e-5f);

	// Out of glass at 45 degrees is past the critical angle (about 41.8).
	EXPECT_TRUE(vec_near(v.refraction(n, 1.5f, 1.0f), v.reflection(n)));
}

TEST(MathVector, StreamOutput)
{
	std::ostringstream out;
	out << Vector2(1, 2) << Vector3(1, 2.5f, -3) << Vector4(0, 0, 0, 1);
	EXPECT_EQ(out.str(), "[1 2][1 2.5 -3][0 0 0 1]");
}

}  // namespace
