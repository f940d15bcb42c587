// 3x3 and 4x4 matrices, stored row-major (m[r][c]) and multiplying column
// vectors from the left, so a translation lives in the last column. The
// "set_" builders replace the whole matrix; the plain verbs (translate,
// rotate, scale) and operator*= post-multiply: M becomes M·X. Rotations by a
// positive angle turn counter-clockwise looking down the axis at the origin.
#ifndef MATH_MATRIX_H_
#define MATH_MATRIX_H_

#include <ostream>

#include "math/vector.h"

class Matrix4x4;

class Matrix3x3 {
public:
	float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

	static const Matrix3x3 identity_matrix;

	Matrix3x3() {}  // identity
	// Nine elements in row-major order.
	constexpr Matrix3x3(float m11, float m12, float m13,
			float m21, float m22, float m23,
			float m31, float m32, float m33)
		: m{{m11, m12, m13}, {m21, m22, m23}, {m31, m32, m33}} {}
	Matrix3x3(const Matrix4x4 &mat4);  // the upper-left block

	float *operator[](int r) { return m[r]; }
	const float *operator[](int r) const { return m[r]; }

	Matrix3x3 &operator+=(const Matrix3x3 &b);
	Matrix3x3 &operator-=(const Matrix3x3 &b);
	Matrix3x3 &operator*=(const Matrix3x3 &b);  // self = self·b
	Matrix3x3 &operator*=(float s);

	void reset_identity() { *this = Matrix3x3(); }

	// Affine 2D translation: rows (1, 0, tx), (0, 1, ty), (0, 0, 1).
	void set_translation(const Vector2 &t);
	void translate(const Vector2 &t);
	// Rz(angle).
	void set_rotation(float angle);
	void rotate(float angle);
	// Rx(euler.x)·Ry(euler.y)·Rz(euler.z): about z first, then y, then x.
	void set_rotation(const Vector3 &euler);
	void rotate(const Vector3 &euler);
	// About the axis as given (not normalised here).
	void set_rotation(const Vector3 &axis, float angle);
	void rotate(const Vector3 &axis, float angle);
	// diag(sx, sy, sz).
	void set_scaling(const Vector3 &s);
	void scale(const Vector3 &s);

	Vector3 get_row_vector(int row) const;
	Vector3 get_column_vector(int col) const;
	void set_row_vector(const Vector3 &v, int row);
	void set_column_vector(const Vector3 &v, int col);

	void transpose();
	Matrix3x3 transposed() const;
	float determinant() const;
	// Classical adjugate (transposed cofactor matrix).
	Matrix3x3 adjoint() const;
	// adjoint / determinant; a singular matrix gives non-finite elements.
	Matrix3x3 inverse() const;
};

class Matrix4x4 {
public:
	float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

	static const Matrix4x4 identity_matrix;

	Matrix4x4() {}  // identity
	// Sixteen elements in row-major order.
	constexpr Matrix4x4(float m11, float m12, float m13, float m14,
			float m21, float m22, float m23, float m24,
			float m31, float m32, float m33, float m34,
			float m41, float m42, float m43, float m44)
		: m{{m11, m12, m13, m14}, {m21, m22, m23, m24},
			{m31, m32, m33, m34}, {m41, m42, m43, m44}} {}
	// The upper-left block copied, the rest identity.
	Matrix4x4(const Matrix3x3 &mat3);

	float *operator[](int r) { return m[r]; }
	const float *operator[](int r) const { return m[r]; }

	Matrix4x4 &operator+=(const Matrix4x4 &b);
	Matrix4x4 &operator-=(const Matrix4x4 &b);
	Matrix4x4 &operator*=(const Matrix4x4 &b);  // self = self·b
	Matrix4x4 &operator*=(float s);

	void reset_identity() { *this = Matrix4x4(); }

	// Identity with t in the last column.
	void set_translation(const Vector3 &t);
	void translate(const Vector3 &t);
	// Rx(euler.x)·Ry(euler.y)·Rz(euler.z) in the upper-left block.
	void set_rotation(const Vector3 &euler);
	void rotate(const Vector3 &euler);
	// About the axis as given (not normalised here).
	void set_rotation(const Vector3 &axis, float angle);
	void rotate(const Vector3 &axis, float angle);
	// diag(sx, sy, sz, sw).
	void set_scaling(const Vector4 &s);
	void scale(const Vector4 &s);

	Vector4 get_row_vector(int row) const;
	Vector4 get_column_vector(int col) const;
	void set_row_vector(const Vector4 &v, int row);
	void set_column_vector(const Vector4 &v, int col);

	void transpose();
	Matrix4x4 transposed() const;
	float determinant() const;
	// Classical adjugate (transposed cofactor matrix).
	Matrix4x4 adjoint() const;
	// adjoint / determinant; a singular matrix gives non-finite elements.
	Matrix4x4 inverse() const;

	// The 16 floats in storage (row-major) order; OpenGL, being column-major,
	// must load them transposed.
	float *opengl_matrix() { return &m[0][0]; }
	const float *opengl_matrix() const { return &m[0][0]; }
};

Matrix3x3 operator+(const Matrix3x3 &a, const Matrix3x3 &b);
Matrix3x3 operator-(const Matrix3x3 &a, const Matrix3x3 &b);
Matrix3x3 operator*(const Matrix3x3 &a, const Matrix3x3 &b);
Matrix3x3 operator*(const Matrix3x3 &a, float s);
Matrix3x3 operator*(float s, const Matrix3x3 &a);
bool operator==(const Matrix3x3 &a, const Matrix3x3 &b);
inline bool operator!=(const Matrix3x3 &a, const Matrix3x3 &b) { return !(a == b); }

Matrix4x4 operator+(const Matrix4x4 &a, const Matrix4x4 &b);
Matrix4x4 operator-(const Matrix4x4 &a, const Matrix4x4 &b);
Matrix4x4 operator*(const Matrix4x4 &a, const Matrix4x4 &b);
Matrix4x4 operator*(const Matrix4x4 &a, float s);
Matrix4x4 operator*(float s, const Matrix4x4 &a);
bool operator==(const Matrix4x4 &a, const Matrix4x4 &b);
inline bool operator!=(const Matrix4x4 &a, const Matrix4x4 &b) { return !(a == b); }

// Full products M·v.
inline Vector3 operator*(const Matrix3x3 &a, const Vector3 &v) { return v.transformed(a); }
Vector4 operator*(const Matrix4x4 &a, const Vector4 &v);

// One row per line: "[ %12.5f %12.5f %12.5f ]\n" and the 4-column form.
std::ostream &operator<<(std::ostream &out, const Matrix3x3 &mat);
std::ostream &operator<<(std::ostream &out, const Matrix4x4 &mat);

#endif  // MATH_MATRIX_H_
