// Vectors of two, three and four floats, and spherical coordinates. Vectors
// are column vectors: a matrix M transforms v as M·v. Plain values with
// public fields; arithmetic is component-wise unless named otherwise.
#ifndef MATH_VECTOR_H_
#define MATH_VECTOR_H_

#include <math.h>

#include <ostream>

#include "math/constants.h"

class Vector2;
class Vector3;
class Vector4;
class SphVector;
class Matrix3x3;
class Matrix4x4;
class Quaternion;

class Vector2 {
public:
	float x, y;

	Vector2(float x = 0.0f, float y = 0.0f) : x(x), y(y) {}
	Vector2(const Vector3 &v);  // (x, y)
	Vector2(const Vector4 &v);  // (x, y)

	float &operator[](int i) { return (&x)[i]; }        // i in 0..1
	float operator[](int i) const { return (&x)[i]; }

	Vector2 &operator+=(const Vector2 &v) { x += v.x; y += v.y; return *this; }
	Vector2 &operator-=(const Vector2 &v) { x -= v.x; y -= v.y; return *this; }
	Vector2 &operator*=(const Vector2 &v) { x *= v.x; y *= v.y; return *this; }
	Vector2 &operator/=(const Vector2 &v) { x /= v.x; y /= v.y; return *this; }
	Vector2 &operator*=(float s) { x *= s; y *= s; return *this; }
	Vector2 &operator/=(float s) { x /= s; y /= s; return *this; }

	float length() const { return sqrtf(x * x + y * y); }
	float length_sq() const { return x * x + y * y; }

	// No zero-length check: a zero vector gives non-finite components.
	void normalize() { float len = length(); x /= len; y /= len; }
	Vector2 normalized() const { float len = length(); return Vector2(x / len, y / len); }

	// Counter-clockwise by a radians.
	void rotate(float a) { *this = rotated(a); }
	Vector2 rotated(float a) const;

	// Affine: the 3x3 matrix acts on (x, y, 1).
	void transform(const Matrix3x3 &m) { *this = transformed(m); }
	Vector2 transformed(const Matrix3x3 &m) const;

	// 2·(v·n)·n − v: the mirror image of v about n.
	Vector2 reflection(const Vector2 &normal) const;
	// Same rule as Vector3::refraction; total internal reflection reflects.
	Vector2 refraction(const Vector2 &normal, float ior_from, float ior_to) const;
};

class Vector3 {
public:
	float x, y, z;

	Vector3(float x = 0.0f, float y = 0.0f, float z = 0.0f) : x(x), y(y), z(z) {}
	Vector3(const Vector2 &v) : x(v.x), y(v.y), z(1.0f) {}  // (x, y, 1)
	Vector3(const Vector4 &v);                              // (x, y, z), no division
	Vector3(const SphVector &sph);
	Vector3 &operator=(const SphVector &sph);

	float &operator[](int i) { return (&x)[i]; }        // i in 0..2
	float operator[](int i) const { return (&x)[i]; }

	Vector3 &operator+=(const Vector3 &v) { x += v.x; y += v.y; z += v.z; return *this; }
	Vector3 &operator-=(const Vector3 &v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
	Vector3 &operator*=(const Vector3 &v) { x *= v.x; y *= v.y; z *= v.z; return *this; }
	Vector3 &operator/=(const Vector3 &v) { x /= v.x; y /= v.y; z /= v.z; return *this; }
	Vector3 &operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
	Vector3 &operator/=(float s) { x /= s; y /= s; z /= s; return *this; }

	float length() const { return sqrtf(x * x + y * y + z * z); }
	float length_sq() const { return x * x + y * y + z * z; }

	// No zero-length check: a zero vector gives non-finite components.
	void normalize() { float s = 1.0f / length(); x *= s; y *= s; z *= s; }
	Vector3 normalized() const { float s = 1.0f / length(); return Vector3(x * s, y * s, z * s); }

	// M·v.
	void transform(const Matrix3x3 &m) { *this = transformed(m); }
	Vector3 transformed(const Matrix3x3 &m) const;
	// As a point (w = 1), translation included; no perspective division.
	void transform(const Matrix4x4 &m) { *this = transformed(m); }
	Vector3 transformed(const Matrix4x4 &m) const;
	// Rotated by q: the vector part of q·(0, v)·q⁻¹.
	void transform(const Quaternion &q) { *this = transformed(q); }
	Vector3 transformed(const Quaternion &q) const;

	// By the Euler angles (radians) of Matrix4x4::set_rotation(euler): the
	// rotation about z acts first, then y, then x.
	void rotate(const Vector3 &euler) { *this = rotated(euler); }
	Vector3 rotated(const Vector3 &euler) const;

	// v − 2·(v·n)·n.
	Vector3 reflection(const Vector3 &normal) const;
	// Snell's law for the incident direction v; past the critical angle the
	// result is the reflection.
	Vector3 refraction(const Vector3 &normal, float ior_from, float ior_to) const;
};

class Vector4 {
public:
	float x, y, z, w;

	Vector4(float x = 0.0f, float y = 0.0f, float z = 0.0f, float w = 0.0f)
		: x(x), y(y), z(z), w(w) {}
	Vector4(const Vector2 &v) : x(v.x), y(v.y), z(1.0f), w(1.0f) {}  // (x, y, 1, 1)
	Vector4(const Vector3 &v) : x(v.x), y(v.y), z(v.z), w(1.0f) {}   // (x, y, z, 1)

	float &operator[](int i) { return (&x)[i]; }        // i in 0..3
	float operator[](int i) const { return (&x)[i]; }

	Vector4 &operator+=(const Vector4 &v) { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
	Vector4 &operator-=(const Vector4 &v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; return *this; }
	Vector4 &operator*=(const Vector4 &v) { x *= v.x; y *= v.y; z *= v.z; w *= v.w; return *this; }
	Vector4 &operator/=(const Vector4 &v) { x /= v.x; y /= v.y; z /= v.z; w /= v.w; return *this; }
	Vector4 &operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
	Vector4 &operator/=(float s) { x /= s; y /= s; z /= s; w /= s; return *this; }

	float length() const { return sqrtf(x * x + y * y + z * z + w * w); }
	float length_sq() const { return x * x + y * y + z * z + w * w; }

	// No zero-length check: a zero vector gives non-finite components.
	void normalize() { float s = 1.0f / length(); x *= s; y *= s; z *= s; w *= s; }
	Vector4 normalized() const { float s = 1.0f / length(); return Vector4(x * s, y * s, z * s, w * s); }

	// Full M·v.
	void transform(const Matrix4x4 &m) { *this = transformed(m); }
	Vector4 transformed(const Matrix4x4 &m) const;

	// v − 2·(v·n)·n over all four components.
	Vector4 reflection(const Vector4 &normal) const;
	// Same rule as Vector3::refraction over all four components.
	Vector4 refraction(const Vector4 &normal, float ior_from, float ior_to) const;
};

// Spherical coordinates: theta is the angle around +y measured from +x
// towards +z, phi the angle from +y, r the radius.
class SphVector {
public:
	float theta, phi, r;

	SphVector(float theta = 0.0f, float phi = 0.0f, float r = 1.0f)
		: theta(theta), phi(phi), r(r) {}
	// The inverse of the Vector3 conversion; the zero vector gives (0, 0, 0).
	SphVector(const Vector3 &v);
};

// ---- Vector2 operators ----
inline Vector2 operator+(const Vector2 &a, const Vector2 &b) { return Vector2(a.x + b.x, a.y + b.y); }
inline Vector2 operator-(const Vector2 &a, const Vector2 &b) { return Vector2(a.x - b.x, a.y - b.y); }
inline Vector2 operator*(const Vector2 &a, const Vector2 &b) { return Vector2(a.x * b.x, a.y * b.y); }
inline Vector2 operator/(const Vector2 &a, const Vector2 &b) { return Vector2(a.x / b.x, a.y / b.y); }
inline Vector2 operator-(const Vector2 &v) { return Vector2(-v.x, -v.y); }
inline Vector2 operator*(const Vector2 &v, float s) { return Vector2(v.x * s, v.y * s); }
inline Vector2 operator*(float s, const Vector2 &v) { return Vector2(v.x * s, v.y * s); }
inline Vector2 operator/(const Vector2 &v, float s) { return Vector2(v.x / s, v.y / s); }
inline bool operator==(const Vector2 &a, const Vector2 &b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const Vector2 &a, const Vector2 &b) { return !(a == b); }

inline float dot_product(const Vector2 &a, const Vector2 &b) { return a.x * b.x + a.y * b.y; }
inline Vector2 lerp(const Vector2 &a, const Vector2 &b, float t) { return a + (b - a) * t; }

// ---- Vector3 operators ----
inline Vector3 operator+(const Vector3 &a, const Vector3 &b) { return Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vector3 operator-(const Vector3 &a, const Vector3 &b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vector3 operator*(const Vector3 &a, const Vector3 &b) { return Vector3(a.x * b.x, a.y * b.y, a.z * b.z); }
inline Vector3 operator/(const Vector3 &a, const Vector3 &b) { return Vector3(a.x / b.x, a.y / b.y, a.z / b.z); }
inline Vector3 operator-(const Vector3 &v) { return Vector3(-v.x, -v.y, -v.z); }
inline Vector3 operator*(const Vector3 &v, float s) { return Vector3(v.x * s, v.y * s, v.z * s); }
inline Vector3 operator*(float s, const Vector3 &v) { return Vector3(v.x * s, v.y * s, v.z * s); }
inline Vector3 operator/(const Vector3 &v, float s) { return Vector3(v.x / s, v.y / s, v.z / s); }
inline bool operator==(const Vector3 &a, const Vector3 &b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool operator!=(const Vector3 &a, const Vector3 &b) { return !(a == b); }

inline float dot_product(const Vector3 &a, const Vector3 &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3 cross_product(const Vector3 &a, const Vector3 &b)
{
	return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline Vector3 lerp(const Vector3 &a, const Vector3 &b, float t) { return a + (b - a) * t; }

// ---- Vector4 operators ----
inline Vector4 operator+(const Vector4 &a, const Vector4 &b) { return Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline Vector4 operator-(const Vector4 &a, const Vector4 &b) { return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline Vector4 operator*(const Vector4 &a, const Vector4 &b) { return Vector4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w); }
inline Vector4 operator/(const Vector4 &a, const Vector4 &b) { return Vector4(a.x / b.x, a.y / b.y, a.z / b.z, a.w / b.w); }
inline Vector4 operator-(const Vector4 &v) { return Vector4(-v.x, -v.y, -v.z, -v.w); }
inline Vector4 operator*(const Vector4 &v, float s) { return Vector4(v.x * s, v.y * s, v.z * s, v.w * s); }
inline Vector4 operator*(float s, const Vector4 &v) { return Vector4(v.x * s, v.y * s, v.z * s, v.w * s); }
inline Vector4 operator/(const Vector4 &v, float s) { return Vector4(v.x / s, v.y / s, v.z / s, v.w / s); }
inline bool operator==(const Vector4 &a, const Vector4 &b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
inline bool operator!=(const Vector4 &a, const Vector4 &b) { return !(a == b); }

inline float dot_product(const Vector4 &a, const Vector4 &b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline Vector4 lerp(const Vector4 &a, const Vector4 &b, float t) { return a + (b - a) * t; }

// ---- conversions that need the complete types ----
inline Vector2::Vector2(const Vector3 &v) : x(v.x), y(v.y) {}
inline Vector2::Vector2(const Vector4 &v) : x(v.x), y(v.y) {}
inline Vector3::Vector3(const Vector4 &v) : x(v.x), y(v.y), z(v.z) {}

// "[x y]", "[x y z]", "[x y z w]".
std::ostream &operator<<(std::ostream &out, const Vector2 &v);
std::ostream &operator<<(std::ostream &out, const Vector3 &v);
std::ostream &operator<<(std::ostream &out, const Vector4 &v);

#endif  // MATH_VECTOR_H_
