#include <gtest/gtest.h>

#include <math.h>

#include <sstream>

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

::testing::AssertionResult quat_near(const Quaternion &a, const Quaternion &b, float tol = 1e-5f)
{
	if(!(fabsf(a.s - b.s) <= tol) || !vec_near(a.v, b.v, tol)) {
		return ::testing::AssertionFailure() << a << " is not " << b;
	}
	return ::testing::AssertionSuccess();
}

// q and -q are the same rotation.
::testing::AssertionResult same_rotation(const Quaternion &a, const Quaternion &b, float tol = 1e-5f)
{
	if(quat_near(a, b, tol) || quat_near(a, -b, tol)) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << a << " is not the rotation of " << b;
}

TEST(MathQuat, AxisAngleAndRotationConventions)
{
	Quaternion q(Vector3(0, 0, 1), half_pi);
	EXPECT_TRUE(quat_near(q, Quaternion(cosf(quarter_pi), 0, 0, sinf(quarter_pi))));

	// The vector transform rotates by q; the matrix rotates by conjugate(q).
	EXPECT_TRUE(vec_near(Vector3(1, 0, 0).transformed(q), Vector3(0, 1, 0)));
	EXPECT_TRUE(vec_near(Vector3(1, 0, 0).transformed(q.get_rotation_matrix()), Vector3(0, -1, 0)));

	// In general the matrix is the transpose of the axis-angle rotation.
	Vector3 axis = Vector3(1, -2, 0.5f).normalized();
	Matrix3x3 rot;
	rot.set_rotation(axis, 0.9f);
	Quaternion qa(axis, 0.9f);
	Matrix3x3 qm = qa.get_rotation_matrix();
	for(int i = 0; i < 3; i++) {
		for(int j = 0; j < 3; j++) {
			EXPECT_NEAR(qm.m[i][j], rot.m[j][i], 1e-5f);
		}
	}
	Vector3 p(0.3f, 1, -2);
	EXPECT_TRUE(vec_near(p.transformed(qa), p.transformed(rot)));

	// The axis is taken as given.
	Quaternion unnorm(Vector3(0, 0, 2), pi);
	EXPECT_TRUE(quat_near(unnorm, Quaternion(cosf(half_pi), 0, 0, 2)));
}

TEST(MathQuat, HamiltonProduct)
{
	Quaternion i(0, 1, 0, 0), j(0, 0, 1, 0), k(0, 0, 0, 1);
	EXPECT_EQ(i * j, k);
	EXPECT_EQ(j * i, -k);
	EXPECT_EQ(i * i, Quaternion(-1, 0, 0, 0));

	Quaternion a(1, 2, 3, 4), b(0.5f, -1, 0, 2);
	Quaternion c = a;
	c *= b;
	EXPECT_EQ(c, a * b);
	EXPECT_EQ(a + b - b, a);
	EXPECT_TRUE(quat_near(a * a.inverse(), Quaternion()));
	EXPECT_EQ(a.conjugate(), Quaternion(1, -2, -3, -4));
	EXPECT_FLOAT_EQ(a.length_sq(), 30.0f);
	EXPECT_NEAR(a.normalized().length(), 1.0f, 1e-6f);
}

TEST(MathQuat, RotateComposes)
{
	// self = self·(axis, a): two eighth turns about z make a quarter turn.
	Quaternion q;
	q.rotate(Vector3(0, 0, 1), quarter_pi);
	q.rotate(Vector3(0, 0, 1), quarter_pi);
	EXPECT_TRUE(quat_near(q, Quaternion(Vector3(0, 0, 1), half_pi)));

	// self = r·self·conjugate(r): the rotation axis of self is turned by r.
	Quaternion about_x(Vector3(1, 0, 0), 0.5f);
	about_x.rotate(Quaternion(Vector3(0, 0, 1), half_pi));
	EXPECT_TRUE(quat_near(about_x, Quaternion(Vector3(0, 1, 0), 0.5f)));

	q.reset_identity();
	EXPECT_EQ(q, Quaternion());
}

TEST(MathQuat, SlerpEndsAndMiddle)
{
	Quaternion q1(Vector3(0, 1, 0), 0.3f);
	Quaternion q2(Vector3(0, 0, 1), 1.2f);
	EXPECT_TRUE(quat_near(slerp(q1, q2, 0.0f), q1));
	EXPECT_TRUE(quat_near(slerp(q1, q2, 1.0f), q2));

	for(float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
		EXPECT_EQ(slerp(q1, q1, t), q1) << "t " << t;
	}

	// Constant angular speed along the great arc.
	Quaternion rz(Vector3(0, 0, 1), half_pi);
	EXPECT_TRUE(quat_near(slerp(Quaternion(), rz, 0.5f), Quaternion(Vector3(0, 0, 1), quarter_pi)));
	EXPECT_TRUE(quat_near(slerp(Quaternion(), rz, 0.25f), Quaternion(Vector3(0, 0, 1), half_pi / 4)));
}

// A negative dot product takes the short way round, still ending on the two
// rotations and staying unit length.
TEST(MathQuat, SlerpNegativeDotProduct)
{
	Quaternion q1;
	Quaternion q2 = -Quaternion(Vector3(0, 0, 1), half_pi);
	ASSERT_LT(q1.s * q2.s + dot_product(q1.v, q2.v), 0.0f);

	EXPECT_TRUE(same_rotation(slerp(q1, q2, 0.0f), q1));
	EXPECT_TRUE(same_rotation(slerp(q1, q2, 1.0f), q2));
	for(float t : {0.1f, 0.5f, 0.9f}) {
		Quaternion r = slerp(q1, q2, t);
		EXPECT_NEAR(r.length(), 1.0f, 1e-5f) << "t " << t;
		EXPECT_TRUE(same_rotation(r, Quaternion(Vector3(0, 0, 1), half_pi * t))) << "t " << t;
	}

	// Opposite quaternions are one rotation: nothing to interpolate.
	Quaternion q(Vector3(1, 0, 0), 1.0f);
	EXPECT_TRUE(same_rotation(slerp(q, -q, 0.5f), q));
}

TEST(MathQuat, StreamOutput)
{
	std::ostringstream out;
	out << Quaternion() << " " << Quaternion(0.5f, 1, -2, 3);
	EXPECT_EQ(out.str(), "(1, [0 0 0]) (0.5, [1 -2 3])");
}

}  // namespace
