/*
 * Implements the 3x3 and 4x4 matrix types: builders that overwrite the whole matrix, verbs that
 * build a temporary matrix and post-multiply by it, cofactor-based determinants, adjugates and
 * inverses, the free arithmetic operators, and row-per-line printing. Two file-local helpers hold
 * the rotation formulas shared by both sizes. The minor helpers feed both adjugates and the 4x4
 * determinant.
 */
#include "math/matrix.h"

#include <stdio.h>

const Matrix3x3 Matrix3x3::identity_matrix(1, 0, 0, 0, 1, 0, 0, 0, 1);
const Matrix4x4 Matrix4x4::identity_matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

namespace {

// The rotation about the unnormalised axis, written into the upper-left 3x3
// block of any row-major matrix.
template <class M>
void axis_angle_block(M &mat, const Vector3 &axis, float angle)
{
	float c = cosf(angle);
	float s = sinf(angle);
	// k is 1 − cos, the weight given to the axis outer product.
	float k = 1.0f - c;
	float x = axis.x, y = axis.y, z = axis.z;

	// The diagonal x² + c(1 − x²) equals c + k·x². For example, the z axis (0, 0, 1) at π/2 gives
	// c = 0 and s = 1, so the rows are (0, −1, 0), (1, 0, 0) and (0, 0, 1), the counter-clockwise
	// quarter turn.
	mat.m[0][0] = x * x + c * (1.0f - x * x);
	mat.m[0][1] = k * x * y - s * z;
	mat.m[0][2] = k * x * z + s * y;
	mat.m[1][0] = k * x * y + s * z;
	mat.m[1][1] = y * y + c * (1.0f - y * y);
	mat.m[1][2] = k * y * z - s * x;
	mat.m[2][0] = k * x * z - s * y;
	mat.m[2][1] = k * y * z + s * x;
	mat.m[2][2] = z * z + c * (1.0f - z * z);
}

// Rx(euler.x)·Ry(euler.y)·Rz(euler.z) as a 3x3.
Matrix3x3 euler_rotation(const Vector3 &euler)
{
	float cx = cosf(euler.x), sx = sinf(euler.x);
	float cy = cosf(euler.y), sy = sinf(euler.y);
	float cz = cosf(euler.z), sz = sinf(euler.z);

	Matrix3x3 rx(1, 0, 0, 0, cx, -sx, 0, sx, cx);
	Matrix3x3 ry(cy, 0, sy, 0, 1, 0, -sy, 0, cy);
	Matrix3x3 rz(cz, -sz, 0, sz, cz, 0, 0, 0, 1);
	// For euler (0, 0, π/2), rx and ry are identity and the result is rz, the same matrix that
	// set_rotation(float) builds.
	return rx * ry * rz;
}

// The determinant of the 3x3 left when row r and column c are removed.
float minor4(const Matrix4x4 &mat, int r, int c)
{
	float sub[3][3];
	int si = 0;
	// Copies the elements left after skipping row r and column c, keeping their order; si and sj
	// count only the kept rows and columns.
	for(int i = 0; i < 4; i++) {
		if(i == r) continue;
		int sj = 0;
		for(int j = 0; j < 4; j++) {
			if(j == c) continue;
			sub[si][sj++] = mat.m[i][j];
		}
		si++;
	}
	// Expands the 3x3 along its first row.
	return sub[0][0] * (sub[1][1] * sub[2][2] - sub[1][2] * sub[2][1]) -
		sub[0][1] * (sub[1][0] * sub[2][2] - sub[1][2] * sub[2][0]) +
		sub[0][2] * (sub[1][0] * sub[2][1] - sub[1][1] * sub[2][0]);
}

// The determinant of the 2x2 left when row r and column c are removed.
float minor3(const Matrix3x3 &mat, int r, int c)
{
	float sub[4];
	int n = 0;
	// The kept elements land in row-major order, so sub is [a b; c d] and the minor is ad − bc.
	// For r = 0, c = 0 of the identity it is 1·1 − 0·0 = 1.
	for(int i = 0; i < 3; i++) {
		if(i == r) continue;
		for(int j = 0; j < 3; j++) {
			if(j == c) continue;
			sub[n++] = mat.m[i][j];
		}
	}
	return sub[0] * sub[3] - sub[1] * sub[2];
}

}  // namespace

// ==== Matrix3x3 ====

Matrix3x3::Matrix3x3(const Matrix4x4 &mat4)
{
	// Drops the fourth row and column, so any translation is lost.
	for(int i = 0; i < 3; i++) {
		for(int j = 0; j < 3; j++) {
			m[i][j] = mat4.m[i][j];
		}
	}
}

Matrix3x3 &Matrix3x3::operator+=(const Matrix3x3 &b)
{
	return *this = *this + b;
}

Matrix3x3 &Matrix3x3::operator-=(const Matrix3x3 &b)
{
	return *this = *this - b;
}

Matrix3x3 &Matrix3x3::operator*=(const Matrix3x3 &b)
{
	// The product is complete before the assignment, so m *= m squares m rather than reading
	// half-overwritten elements.
	return *this = *this * b;
}

Matrix3x3 &Matrix3x3::operator*=(float s)
{
	return *this = *this * s;
}

void Matrix3x3::set_translation(const Vector2 &t)
{
	*this = Matrix3x3(1, 0, t.x, 0, 1, t.y, 0, 0, 1);
}

void Matrix3x3::translate(const Vector2 &t)
{
	// Post-multiplying applies the translation before the existing transform. If the matrix is a
	// scale by 2, translate((1, 0)) moves points by 2 in x.
	Matrix3x3 x;
	x.set_translation(t);
	*this *= x;
}

void Matrix3x3::set_rotation(float angle)
{
	float c = cosf(angle);
	float s = sinf(angle);
	*this = Matrix3x3(c, -s, 0, s, c, 0, 0, 0, 1);
}

void Matrix3x3::rotate(float angle)
{
	Matrix3x3 x;
	x.set_rotation(angle);
	*this *= x;
}

void Matrix3x3::set_rotation(const Vector3 &euler)
{
	*this = euler_rotation(euler);
}

void Matrix3x3::rotate(const Vector3 &euler)
{
	*this *= euler_rotation(euler);
}

void Matrix3x3::set_rotation(const Vector3 &axis, float angle)
{
	// All nine elements are written, so no reset is needed, unlike in the 4x4 form.
	axis_angle_block(*this, axis, angle);
}

void Matrix3x3::rotate(const Vector3 &axis, float angle)
{
	Matrix3x3 x;
	x.set_rotation(axis, angle);
	*this *= x;
}

void Matrix3x3::set_scaling(const Vector3 &s)
{
	*this = Matrix3x3(s.x, 0, 0, 0, s.y, 0, 0, 0, s.z);
}

void Matrix3x3::scale(const Vector3 &s)
{
	Matrix3x3 x;
	x.set_scaling(s);
	*this *= x;
}

Vector3 Matrix3x3::get_row_vector(int row) const
{
	// row must lie in 0..2; nothing checks it, and the same holds for the other three accessors.
	return Vector3(m[row][0], m[row][1], m[row][2]);
}

Vector3 Matrix3x3::get_column_vector(int col) const
{
	return Vector3(m[0][col], m[1][col], m[2][col]);
}

void Matrix3x3::set_row_vector(const Vector3 &v, int row)
{
	m[row][0] = v.x;
	m[row][1] = v.y;
	m[row][2] = v.z;
}

void Matrix3x3::set_column_vector(const Vector3 &v, int col)
{
	m[0][col] = v.x;
	m[1][col] = v.y;
	m[2][col] = v.z;
}

void Matrix3x3::transpose()
{
	*this = transposed();
}

Matrix3x3 Matrix3x3::transposed() const
{
	Matrix3x3 res;
	for(int i = 0; i < 3; i++) {
		for(int j = 0; j < 3; j++) {
			res.m[i][j] = m[j][i];
		}
	}
	return res;
}

float Matrix3x3::determinant() const
{
	// Cofactor expansion along the first row. For example, diag(2, 3, 4) gives 2·(3·4 − 0) = 24.
	return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
		m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
		m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

Matrix3x3 Matrix3x3::adjoint() const
{
	Matrix3x3 res;
	for(int i = 0; i < 3; i++) {
		for(int j = 0; j < 3; j++) {
			// Passing j, i rather than i, j transposes the cofactor matrix as it is built. The
			// sign alternates as (−1)^(i+j).
			float cof = minor3(*this, j, i);
			res.m[i][j] = (i + j) % 2 ? -cof : cof;
		}
	}
	return res;
}

Matrix3x3 Matrix3x3::inverse() const
{
	// For diag(2, 3, 4), the adjoint is diag(12, 8, 6) and the determinant is 24, giving diag(0.5,
	// 0.333, 0.25).
	return adjoint() * (1.0f / determinant());
}

Matrix3x3 operator+(const Matrix3x3 &a, const Matrix3x3 &b)
{
	Matrix3x3 res;
	for(int i = 0; i < 3; i++) {
		for(int j = 0; j < 3; j++) {
			res.m[i][j] = a.m[i][j] + b.m[i][j];
		}
	}
	return res;
}

Matrix3x3 operator-(const Matrix3x3 &a, const Matrix3x3 &b)
{
	Matrix3x3 res;
	for(int i = 0; i < 3; i++) {
		for(int j = 0; j < 3; j++) {
			res.m[i][j] = a.m[i][j] - b.m[i][j];
		}
	}
	return res;
}

Matrix3x3 operator*(const Matrix3x3 &a, const Matrix3x3 &b)
{
	Matrix3x3 res;
	for(int i = 0; i < 3; i++) {
		for(int j = 0; j < 3; j++) {
			// Row i of a is dotted with column j of b. Since a column vector meets b first, a·b
			// applies b before a.
			res.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
		}
	}
	return res;
}

Matrix3x3 operator*(const Matrix3x3 &a, float s)
{
	Matrix3x3 res;
	for(int i = 0; i < 3; i++) {
		for(int j = 0; j < 3; j++) {
			res.m[i][j] = a.m[i][j] * s;
		}
	}
	return res;
}

Matrix3x3 operator*(float s, const Matrix3x3 &a)
{
	return a * s;
}

bool operator==(const Matrix3x3 &a, const Matrix3x3 &b)
{
	for(int i = 0; i < 3; i++) {
		for(int j = 0; j < 3; j++) {
			// Exact float comparison with no tolerance; NaN elements never compare equal.
			if(a.m[i][j] != b.m[i][j]) return false;
		}
	}
	return true;
}

// ==== Matrix4x4 ====

Matrix4x4::Matrix4x4(const Matrix3x3 &mat3)
{
	// The default member initialiser has already made this the identity, so the fourth row and
	// column stay (0, 0, 0, 1).
	for(int i = 0; i < 3; i++) {
		for(int j = 0; j < 3; j++) {
			m[i][j] = mat3.m[i][j];
		}
	}
}

Matrix4x4 &Matrix4x4::operator+=(const Matrix4x4 &b)
{
	return *this = *this + b;
}

Matrix4x4 &Matrix4x4::operator-=(const Matrix4x4 &b)
{
	return *this = *this - b;
}

Matrix4x4 &Matrix4x4::operator*=(const Matrix4x4 &b)
{
	return *this = *this * b;
}

Matrix4x4 &Matrix4x4::operator*=(float s)
{
	return *this = *this * s;
}

void Matrix4x4::set_translation(const Vector3 &t)
{
	*this = Matrix4x4(1, 0, 0, t.x, 0, 1, 0, t.y, 0, 0, 1, t.z, 0, 0, 0, 1);
}

void Matrix4x4::translate(const Vector3 &t)
{
	Matrix4x4 x;
	x.set_translation(t);
	*this *= x;
}

void Matrix4x4::set_rotation(const Vector3 &euler)
{
	*this = Matrix4x4(euler_rotation(euler));
}

void Matrix4x4::rotate(const Vector3 &euler)
{
	*this *= Matrix4x4(euler_rotation(euler));
}

void Matrix4x4::set_rotation(const Vector3 &axis, float angle)
{
	// The helper writes only the upper-left block, so resetting first clears any old translation
	// and fourth row.
	reset_identity();
	axis_angle_block(*this, axis, angle);
}

void Matrix4x4::rotate(const Vector3 &axis, float angle)
{
	Matrix4x4 x;
	x.set_rotation(axis, angle);
	*this *= x;
}

void Matrix4x4::set_scaling(const Vector4 &s)
{
	*this = Matrix4x4(s.x, 0, 0, 0, 0, s.y, 0, 0, 0, 0, s.z, 0, 0, 0, 0, s.w);
}

void Matrix4x4::scale(const Vector4 &s)
{
	Matrix4x4 x;
	x.set_scaling(s);
	*this *= x;
}

Vector4 Matrix4x4::get_row_vector(int row) const
{
	return Vector4(m[row][0], m[row][1], m[row][2], m[row][3]);
}

Vector4 Matrix4x4::get_column_vector(int col) const
{
	return Vector4(m[0][col], m[1][col], m[2][col], m[3][col]);
}

void Matrix4x4::set_row_vector(const Vector4 &v, int row)
{
	m[row][0] = v.x;
	m[row][1] = v.y;
	m[row][2] = v.z;
	m[row][3] = v.w;
}

void Matrix4x4::set_column_vector(const Vector4 &v, int col)
{
	m[0][col] = v.x;
	m[1][col] = v.y;
	m[2][col] = v.z;
	m[3][col] = v.w;
}

void Matrix4x4::transpose()
{
	*this = transposed();
}

Matrix4x4 Matrix4x4::transposed() const
{
	Matrix4x4 res;
	for(int i = 0; i < 4; i++) {
		for(int j = 0; j < 4; j++) {
			res.m[i][j] = m[j][i];
		}
	}
	return res;
}

float Matrix4x4::determinant() const
{
	// Laplace expansion along row 0 with alternating signs; each term costs one 3x3 determinant
	// through minor4.
	return m[0][0] * minor4(*this, 0, 0) - m[0][1] * minor4(*this, 0, 1) +
		m[0][2] * minor4(*this, 0, 2) - m[0][3] * minor4(*this, 0, 3);
}

Matrix4x4 Matrix4x4::adjoint() const
{
	Matrix4x4 res;
	for(int i = 0; i < 4; i++) {
		for(int j = 0; j < 4; j++) {
			// As in the 3x3 adjoint, swapping the indices in the minor call yields the transposed
			// cofactor matrix.
			float cof = minor4(*this, j, i);
			res.m[i][j] = (i + j) % 2 ? -cof : cof;
		}
	}
	return res;
}

Matrix4x4 Matrix4x4::inverse() const
{
	// For set_translation((1, 2, 3)), the determinant is 1 and the result is the translation by
	// (−1, −2, −3).
	return adjoint() * (1.0f / determinant());
}

Matrix4x4 operator+(const Matrix4x4 &a, const Matrix4x4 &b)
{
	Matrix4x4 res;
	for(int i = 0; i < 4; i++) {
		for(int j = 0; j < 4; j++) {
			res.m[i][j] = a.m[i][j] + b.m[i][j];
		}
	}
	return res;
}

Matrix4x4 operator-(const Matrix4x4 &a, const Matrix4x4 &b)
{
	Matrix4x4 res;
	for(int i = 0; i < 4; i++) {
		for(int j = 0; j < 4; j++) {
			res.m[i][j] = a.m[i][j] - b.m[i][j];
		}
	}
	return res;
}

Matrix4x4 operator*(const Matrix4x4 &a, const Matrix4x4 &b)
{
	Matrix4x4 res;
	for(int i = 0; i < 4; i++) {
		for(int j = 0; j < 4; j++) {
			res.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] +
				a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
		}
	}
	return res;
}

Matrix4x4 operator*(const Matrix4x4 &a, float s)
{
	Matrix4x4 res;
	for(int i = 0; i < 4; i++) {
		for(int j = 0; j < 4; j++) {
			res.m[i][j] = a.m[i][j] * s;
		}
	}
	return res;
}

Matrix4x4 operator*(float s, const Matrix4x4 &a)
{
	return a * s;
}

bool operator==(const Matrix4x4 &a, const Matrix4x4 &b)
{
	for(int i = 0; i < 4; i++) {
		for(int j = 0; j < 4; j++) {
			if(a.m[i][j] != b.m[i][j]) return false;
		}
	}
	return true;
}

Vector4 operator*(const Matrix4x4 &a, const Vector4 &v)
{
	return v.transformed(a);
}

// ---- stream output ----

std::ostream &operator<<(std::ostream &out, const Matrix3x3 &mat)
{
	char buf[256];
	for(int i = 0; i < 3; i++) {
		// Each row is formatted into the buffer first; %12.5f pads every element to at least 12
		// characters, so the columns line up.
		snprintf(buf, sizeof buf, "[ %12.5f %12.5f %12.5f ]\n",
				mat.m[i][0], mat.m[i][1], mat.m[i][2]);
		out << buf;
	}
	return out;
}

std::ostream &operator<<(std::ostream &out, const Matrix4x4 &mat)
{
	char buf[256];
	for(int i = 0; i < 4; i++) {
		snprintf(buf, sizeof buf, "[ %12.5f %12.5f %12.5f %12.5f ]\n",
				mat.m[i][0], mat.m[i][1], mat.m[i][2], mat.m[i][3]);
		out << buf;
	}
	return out;
}
