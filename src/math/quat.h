// Quaternions, stored scalar first: s, then v = (x, y, z). Rotation
// quaternions are built from an axis and an angle in radians.
#ifndef MATH_QUAT_H_
#define MATH_QUAT_H_

#include <ostream>

#include "math/matrix.h"
#include "math/vector.h"

class Quaternion {
public:
	float s;
	Vector3 v;

	Quaternion() : s(1.0f), v(0.0f, 0.0f, 0.0f) {}  // identity
	Quaternion(float s, float x, float y, float z) : s(s), v(x, y, z) {}
	Quaternion(float s, const Vector3 &v) : s(s), v(v) {}
	// s = cos(a/2), v = sin(a/2)·axis; the axis is not normalised here.
	Quaternion(const Vector3 &axis, float angle) { set_rotation(axis, angle); }

	Quaternion &operator+=(const Quaternion &q) { s += q.s; v += q.v; return *this; }
	Quaternion &operator-=(const Quaternion &q) { s -= q.s; v -= q.v; return *this; }
	Quaternion &operator*=(const Quaternion &q);  // self = self·q
	Quaternion &operator*=(float f) { s *= f; v *= f; return *this; }

	void reset_identity() { s = 1.0f; v = Vector3(0.0f, 0.0f, 0.0f); }
	void set_rotation(const Vector3 &axis, float angle);

	Quaternion conjugate() const { return Quaternion(s, -v); }
	// conjugate / length_sq; a zero quaternion gives non-finite components.
	Quaternion inverse() const;

	float length() const { return sqrtf(s * s + v.length_sq()); }
	float length_sq() const { return s * s + v.length_sq(); }
	// No zero-length check.
	void normalize() { *this *= 1.0f / length(); }
	Quaternion normalized() const;

	// self = q·self·conjugate(q).
	void rotate(const Quaternion &q);
	// self = self·Quaternion(axis, angle).
	void rotate(const Vector3 &axis, float angle);

	// The transpose of the matrix of v ↦ q·v·q⁻¹: applied to a column vector
	// it rotates by conjugate(q). Node orientation relies on exactly this.
	Matrix3x3 get_rotation_matrix() const;
};

inline Quaternion operator+(const Quaternion &a, const Quaternion &b) { return Quaternion(a.s + b.s, a.v + b.v); }
inline Quaternion operator-(const Quaternion &a, const Quaternion &b) { return Quaternion(a.s - b.s, a.v - b.v); }
inline Quaternion operator-(const Quaternion &q) { return Quaternion(-q.s, -q.v); }
inline Quaternion operator*(const Quaternion &q, float f) { return Quaternion(q.s * f, q.v * f); }
inline Quaternion operator*(float f, const Quaternion &q) { return Quaternion(q.s * f, q.v * f); }
// Hamilton product.
inline Quaternion operator*(const Quaternion &a, const Quaternion &b)
{
	return Quaternion(a.s * b.s - dot_product(a.v, b.v),
			b.v * a.s + a.v * b.s + cross_product(a.v, b.v));
}
inline bool operator==(const Quaternion &a, const Quaternion &b) { return a.s == b.s && a.v == b.v; }
inline bool operator!=(const Quaternion &a, const Quaternion &b) { return !(a == b); }

inline Quaternion &Quaternion::operator*=(const Quaternion &q)
{
	*this = *this * q;
	return *this;
}

inline Quaternion Quaternion::normalized() const
{
	Quaternion q = *this;
	q.normalize();
	return q;
}

// Spherical interpolation: q1 at t = 0, the rotation of q2 at t = 1, a unit
// quaternion in between. Takes the shorter arc: when the dot product is
// negative, q2 is negated (the same rotation) before interpolating.
Quaternion slerp(const Quaternion &q1, const Quaternion &q2, float t);

// "(s, [x y z])".
std::ostream &operator<<(std::ostream &out, const Quaternion &q);

#endif  // MATH_QUAT_H_
