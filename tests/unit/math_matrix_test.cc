/*
 * Tests the 3x3 and 4x4 matrix types from vmath: construction and conversion, rotation and
 * translation conventions, the post-multiplying modifiers, arithmetic, row and column access,
 * determinant, adjoint, inverse and stream formatting. The helpers vec_near and mat_near compare
 * element by element within a float tolerance and print both values on failure. Exact EXPECT_EQ is
 * kept where the arithmetic is exact. The shared matrix general, whose determinant is 5, feeds
 * several of the tests.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <sstream>

#include "math/vmath.h"

namespace {

::testing::AssertionResult vec_near(const Vector3 &a, const Vector3 &b, float tol = 1e-5f)
{
	for(int i = 0; i < 3; i++) {
		// The negated <= makes a NaN component fail, since every comparison with NaN is false.
		if(!(fabsf(a[i] - b[i]) <= tol)) {
			return ::testing::AssertionFailure() << a << " is not " << b;
		}
	}
	return ::testing::AssertionSuccess();
}

// Templated on the matrix type, with n giving how many rows and columns of m to compare, so one
// body serves both sizes; the two wrappers below fix n at 4 and 3.
template <class M>
::testing::AssertionResult mat_near(const M &a, const M &b, int n, float tol)
{
	for(int i = 0; i < n; i++) {
		for(int j = 0; j < n; j++) {
			if(!(fabsf(a.m[i][j] - b.m[i][j]) <= tol)) {
				// The leading newline starts the first matrix on its own line; the stream operator
				// already ends each row with a newline, as StreamOutput shows, so "is not" follows
				// directly.
				return ::testing::AssertionFailure() << "\n" << a << "is not\n" << b;
			}
		}
	}
	return ::testing::AssertionSuccess();
}

::testing::AssertionResult mat_near(const Matrix4x4 &a, const Matrix4x4 &b, float tol = 1e-5f)
{
	return mat_near(a, b, 4, tol);
}

::testing::AssertionResult mat_near(const Matrix3x3 &a, const Matrix3x3 &b, float tol = 1e-5f)
{
	return mat_near(a, b, 3, tol);
}

// A general, well-conditioned matrix with a translation.
const Matrix4x4 general(2, 1, 0, 3,
		0, 1, -1, 2,
		1, 0, 3, -1,
		0, 0, 0, 1);

TEST(MathMatrix, DefaultsAndConversions)
{
	EXPECT_EQ(Matrix4x4(), Matrix4x4::identity_matrix);
	EXPECT_EQ(Matrix3x3(), Matrix3x3::identity_matrix);

	// Narrowing keeps the upper-left 3x3 block and drops the translation column (3, 2, -1) and the
	// bottom row; widening back pads with an identity row and column.
	Matrix3x3 upper(general);
	EXPECT_EQ(upper, Matrix3x3(2, 1, 0, 0, 1, -1, 1, 0, 3));
	EXPECT_EQ(Matrix4x4(upper), Matrix4x4(2, 1, 0, 0, 0, 1, -1, 0, 1, 0, 3, 0, 0, 0, 0, 1));
}

// Counter-clockwise looking down each axis at the origin; Euler angles apply
// z first, then y, then x.
TEST(MathMatrix, RotationConventions)
{
	struct Case {
		Vector3 euler, in, out;
	} cases[] = {
		{Vector3(half_pi, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)},
		{Vector3(0, half_pi, 0), Vector3(0, 0, 1), Vector3(1, 0, 0)},
		{Vector3(0, 0, half_pi), Vector3(1, 0, 0), Vector3(0, 1, 0)},
		{Vector3(half_pi, 0, half_pi), Vector3(1, 0, 0), Vector3(0, 0, 1)},
		{Vector3(0, half_pi, half_pi), Vector3(0, 1, 0), Vector3(0, 0, 1)},
	};
	// Each case runs on both sizes so the two implementations must agree. In case four, the z
	// quarter turn takes (1,0,0) to (0,1,0), then the x quarter turn takes that to (0,0,1).
	for(const Case &c : cases) {
		Matrix4x4 m4;
		m4.set_rotation(c.euler);
		EXPECT_TRUE(vec_near(c.in.transformed(m4), c.out)) << "euler " << c.euler;
		Matrix3x3 m3;
		m3.set_rotation(c.euler);
		EXPECT_TRUE(vec_near(c.in.transformed(m3), c.out)) << "euler " << c.euler;
	}

	Matrix3x3 rz;
	// The single-float overload turns the 3x3 about z.
	rz.set_rotation(half_pi);
	EXPECT_TRUE(vec_near(Vector3(1, 0, 0).transformed(rz), Vector3(0, 1, 0)));
}

TEST(MathMatrix, AxisAngleMatchesAxisRotations)
{
	Matrix4x4 axis, euler;
	axis.set_rotation(Vector3(0, 0, 1), 0.7f);
	euler.set_rotation(Vector3(0, 0, 0.7f));
	EXPECT_TRUE(mat_near(axis, euler));
	axis.set_rotation(Vector3(1, 0, 0), -1.2f);
	euler.set_rotation(Vector3(-1.2f, 0, 0));
	EXPECT_TRUE(mat_near(axis, euler));

	// About the diagonal a third of a turn cycles the axes.
	Matrix3x3 diag;
	// A third of a turn about the normalized (1,1,1) axis maps x to y, y to z and z to x.
	diag.set_rotation(Vector3(1, 1, 1).normalized(), two_pi / 3.0f);
	EXPECT_TRUE(vec_near(Vector3(1, 0, 0).transformed(diag), Vector3(0, 1, 0)));
}

TEST(MathMatrix, TranslationAndOpenGLOrder)
{
	Matrix4x4 m;
	m.set_translation(Vector3(1, 2, 3));
	EXPECT_TRUE(vec_near(Vector3(0, 0, 0).transformed(m), Vector3(1, 2, 3)));

	// Storage is row-major; OpenGL's column-major array is the transpose,
	// with the translation in elements 12 to 14.
	const float *stored = m.opengl_matrix();
	// opengl_matrix hands back the stored array, so row 0's last element sits at index 3, row 1's
	// at 7 and row 2's at 11.
	EXPECT_EQ(stored[3], 1.0f);
	EXPECT_EQ(stored[7], 2.0f);
	EXPECT_EQ(stored[11], 3.0f);
	Matrix4x4 gl = m.transposed();
	EXPECT_EQ(gl.opengl_matrix()[12], 1.0f);
	EXPECT_EQ(gl.opengl_matrix()[13], 2.0f);
	EXPECT_EQ(gl.opengl_matrix()[14], 3.0f);
}

// translate, rotate, scale and *= post-multiply: the last one applied to the
// matrix is the first to act on a point.
TEST(MathMatrix, ModifiersPostMultiply)
{
	Matrix4x4 m;
	// Post-multiplying gives m = T·R, so (1,0,0) is first rotated to (0,1,0) and then moved by
	// (1,0,0) to (1,1,0).
	m.translate(Vector3(1, 0, 0));
	m.rotate(Vector3(0, 0, half_pi));
	EXPECT_TRUE(vec_near(Vector3(1, 0, 0).transformed(m), Vector3(1, 1, 0)));

	Matrix4x4 s;
	s.rotate(Vector3(0, 0, 1), half_pi);
	// The scale acts first: (1,0,0) becomes (2,0,0), and the quarter turn about z then gives
	// (0,2,0).
	s.scale(Vector4(2, 1, 1, 1));
	EXPECT_TRUE(vec_near(Vector3(1, 0, 0).transformed(s), Vector3(0, 2, 0)));

	Matrix4x4 a = general, t;
	t.set_translation(Vector3(0, 0, 5));
	a *= t;
	EXPECT_EQ(a, general * t);
	// The orders differ: general·t adds general's upper block times (0,0,5), which is (0,-5,15),
	// to the translation, while t·general only adds 5 to its z translation.
	EXPECT_NE(a, t * general);

	Matrix3x3 m3;
	// On a 3x3 a Vector2 translate works in 2D homogeneous form: (1,0,1) is rotated to (0,1,1),
	// then moved by (1,0) to (1,1,1).
	m3.translate(Vector2(1, 0));
	m3.rotate(half_pi);
	EXPECT_TRUE(vec_near(Vector3(1, 0, 1).transformed(m3), Vector3(1, 1, 1)));
}

TEST(MathMatrix, ProductAndArithmetic)
{
	Matrix3x3 a(1, 2, 3, 4, 5, 6, 7, 8, 9);
	Matrix3x3 b(0, 1, 0, 0, 0, 1, 1, 0, 0);
	// b is a permutation, so right-multiplying reorders a's columns: the new columns are a's
	// third, first and second.
	EXPECT_EQ(a * b, Matrix3x3(3, 1, 2, 6, 4, 5, 9, 7, 8));
	EXPECT_EQ(a + a, a * 2.0f);
	EXPECT_EQ(2.0f * a - a, a);
	Matrix3x3 c = a;
	c += a;
	c -= a;
	c *= 3.0f;
	EXPECT_EQ(c, a * 3.0f);
	// With all ones the product sums each row: 2+1+0+3 = 6, 0+1-1+2 = 2, 1+0+3-1 = 3, and 1.
	EXPECT_EQ(general * Vector4(1, 1, 1, 1), Vector4(6, 2, 3, 1));
}

TEST(MathMatrix, RowsAndColumns)
{
	Matrix4x4 m;
	// Starting from identity, column 3 picks the 4 from the new row 1 and the identity's 1 at
	// m[3][3].
	m.set_row_vector(Vector4(1, 2, 3, 4), 1);
	EXPECT_EQ(m.get_row_vector(1), Vector4(1, 2, 3, 4));
	EXPECT_EQ(m.get_column_vector(3), Vector4(0, 4, 0, 1));
	// Setting column 0 overwrites m[i][0] in every row, so row 1 now begins with 8 while its other
	// elements stay.
	m.set_column_vector(Vector4(9, 8, 7, 6), 0);
	EXPECT_EQ(m.m[2][0], 7.0f);
	EXPECT_EQ(m.get_row_vector(1), Vector4(8, 2, 3, 4));

	Matrix3x3 n;
	n.set_column_vector(Vector3(1, 2, 3), 2);
	EXPECT_EQ(n.get_column_vector(2), Vector3(1, 2, 3));
	n.set_row_vector(Vector3(4, 5, 6), 0);
	EXPECT_EQ(n.get_row_vector(0), Vector3(4, 5, 6));
	// transpose works in place, so row 0 becomes column 0.
	n.transpose();
	EXPECT_EQ(n.get_column_vector(0), Vector3(4, 5, 6));
}

TEST(MathMatrix, DeterminantAndAdjoint)
{
	// Expanding along the first row: 2·(3·2 − 2·1) + 1·(1·1 − 3·1) = 8 − 2 = 6.
	EXPECT_FLOAT_EQ(Matrix3x3(2, 0, 1, 1, 3, 2, 1, 1, 2).determinant(), 6.0f);
	// The bottom row is (0,0,0,1), so this is the determinant of the upper 3x3: 2·3 − 1·1 = 5.
	EXPECT_FLOAT_EQ(general.determinant(), 5.0f);
	Matrix4x4 s;
	s.set_scaling(Vector4(2, 3, 4, 5));
	// A diagonal matrix's determinant is the product 2·3·4·5 = 120.
	EXPECT_FLOAT_EQ(s.determinant(), 120.0f);
	// Swapping two rows flips the sign.
	Matrix4x4 swapped = general;
	swapped.set_row_vector(general.get_row_vector(1), 0);
	swapped.set_row_vector(general.get_row_vector(0), 1);
	EXPECT_FLOAT_EQ(swapped.determinant(), -5.0f);

	// adj(M)·M = det(M)·I
	EXPECT_TRUE(mat_near(general.adjoint() * general, Matrix4x4() * 5.0f));
	Matrix3x3 a(2, 0, 1, 1, 3, 2, 1, 1, 2);
	EXPECT_TRUE(mat_near(a.adjoint() * a, Matrix3x3() * 6.0f));
}

TEST(MathMatrix, Inverse)
{
	Matrix4x4 t, minus_t;
	t.set_translation(Vector3(1, -2, 3));
	minus_t.set_translation(Vector3(-1, 2, -3));
	// A pure translation inverts to its negated translation.
	EXPECT_TRUE(mat_near(t.inverse(), minus_t));

	EXPECT_TRUE(mat_near(general * general.inverse(), Matrix4x4()));
	EXPECT_TRUE(mat_near(general.inverse() * general, Matrix4x4()));

	Matrix4x4 rot;
	rot.set_rotation(Vector3(0.3f, -1.1f, 2.0f));
	// A rotation matrix is orthogonal, so the general inverse must match its transpose.
	EXPECT_TRUE(mat_near(rot.inverse(), rot.transposed()));

	Matrix3x3 a(2, 0, 1, 1, 3, 2, 1, 1, 2);
	EXPECT_TRUE(mat_near(a * a.inverse(), Matrix3x3()));
}

TEST(MathMatrix, StreamOutput)
{
	std::ostringstream out3, out4;
	out3 << Matrix3x3(1, -2, 0.5f, 0, 1, 0, 0, 0, 1);
	// Each row is bracketed, each element is right-aligned with five decimals, and each row ends
	// in a newline.
	EXPECT_EQ(out3.str(),
			"[      1.00000     -2.00000      0.50000 ]\n"
			"[      0.00000      1.00000      0.00000 ]\n"
			"[      0.00000      0.00000      1.00000 ]\n");
	out4 << Matrix4x4();
	EXPECT_EQ(out4.str(),
			"[      1.00000      0.00000      0.00000      0.00000 ]\n"
			"[      0.00000      1.00000      0.00000      0.00000 ]\n"
			"[      0.00000      0.00000      1.00000      0.00000 ]\n"
			"[      0.00000      0.00000      0.00000      1.00000 ]\n");
}

}  // namespace
