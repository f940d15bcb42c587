/*
 * Implements the vector operations that need trigonometry or the matrix and quaternion types.
 * These are rotations, affine and quaternion transforms, reflection and refraction, conversion
 * between Cartesian and spherical coordinates, and stream output. Each transformed returns a new
 * value, which the inline transform in the header assigns back.
 */
#include "math/vector.h"

#include "math/matrix.h"
#include "math/quat.h"

// ---- Vector2 ----

Vector2 Vector2::rotated(float a) const
{
	float c = cosf(a);
	float s = sinf(a);
	// Standard rotation: (1, 0) by pi/2 gives (0, 1).
	return Vector2(x * c - y * s, x * s + y * c);
}

Vector2 Vector2::transformed(const Matrix3x3 &m) const
{
	// Only the first two rows are read; the third column is the translation and the bottom row is
	// ignored, so there is no projective division.
	return Vector2(m.m[0][0] * x + m.m[0][1] * y + m.m[0][2],
			m.m[1][0] * x + m.m[1][1] * y + m.m[1][2]);
}

Vector2 Vector2::reflection(const Vector2 &normal) const
{
	return normal * (2.0f * dot_product(*this, normal)) - *this;
}

Vector2 Vector2::refraction(const Vector2 &normal, float ior_from, float ior_to) const
{
	float eta = ior_from / ior_to;
	// For unit v and n with v pointing against n, c is the cosine of the incidence angle. k is the
	// squared cosine of the transmitted angle and turns negative past the critical angle. With eta
	// = 1 and c ≥ 0, k = c² and the result is v unchanged.
	float c = -dot_product(*this, normal);
	float k = eta * eta * (c * c - 1.0f) + 1.0f;
	if(k < 0.0f) {
		return reflection(normal);
	}
	return *this * eta + normal * (eta * c - sqrtf(k));
}

// ---- Vector3 ----

Vector3::Vector3(const SphVector &sph)
{
	*this = sph;
}

Vector3 &Vector3::operator=(const SphVector &sph)
{
	// theta = 0, phi = pi/2, r = 1 gives (1, 0, 0); phi = 0 gives (0, r, 0) whatever theta is.
	x = sph.r * cosf(sph.theta) * sinf(sph.phi);
	y = sph.r * cosf(sph.phi);
	z = sph.r * sinf(sph.theta) * sinf(sph.phi);
	return *this;
}

Vector3 Vector3::transformed(const Matrix3x3 &m) const
{
	return Vector3(m.m[0][0] * x + m.m[0][1] * y + m.m[0][2] * z,
			m.m[1][0] * x + m.m[1][1] * y + m.m[1][2] * z,
			m.m[2][0] * x + m.m[2][1] * y + m.m[2][2] * z);
}

Vector3 Vector3::transformed(const Matrix4x4 &m) const
{
	return Vector3(m.m[0][0] * x + m.m[0][1] * y + m.m[0][2] * z + m.m[0][3],
			m.m[1][0] * x + m.m[1][1] * y + m.m[1][2] * z + m.m[1][3],
			m.m[2][0] * x + m.m[2][1] * y + m.m[2][2] * z + m.m[2][3]);
}

Vector3 Vector3::transformed(const Quaternion &q) const
{
	Quaternion p = q * Quaternion(0.0f, *this) * q.inverse();
	return p.v;
}

Vector3 Vector3::rotated(const Vector3 &euler) const
{
	// Goes through a Matrix4x4 so the axis order always matches set_rotation.
	Matrix4x4 rot;
	rot.set_rotation(euler);
	return transformed(rot);
}

Vector3 Vector3::reflection(const Vector3 &normal) const
{
	return *this - normal * (2.0f * dot_product(*this, normal));
}

Vector3 Vector3::refraction(const Vector3 &normal, float ior_from, float ior_to) const
{
	// Same c and k as in Vector2::refraction.
	float eta = ior_from / ior_to;
	float c = -dot_product(*this, normal);
	float k = eta * eta * (c * c - 1.0f) + 1.0f;
	if(k < 0.0f) {
		return reflection(normal);
	}
	return *this * eta + normal * (eta * c - sqrtf(k));
}

// ---- Vector4 ----

Vector4 Vector4::transformed(const Matrix4x4 &m) const
{
	return Vector4(m.m[0][0] * x + m.m[0][1] * y + m.m[0][2] * z + m.m[0][3] * w,
			m.m[1][0] * x + m.m[1][1] * y + m.m[1][2] * z + m.m[1][3] * w,
			m.m[2][0] * x + m.m[2][1] * y + m.m[2][2] * z + m.m[2][3] * w,
			m.m[3][0] * x + m.m[3][1] * y + m.m[3][2] * z + m.m[3][3] * w);
}

Vector4 Vector4::reflection(const Vector4 &normal) const
{
	return *this - normal * (2.0f * dot_product(*this, normal));
}

Vector4 Vector4::refraction(const Vector4 &normal, float ior_from, float ior_to) const
{
	float eta = ior_from / ior_to;
	float c = -dot_product(*this, normal);
	float k = eta * eta * (c * c - 1.0f) + 1.0f;
	if(k < 0.0f) {
		return reflection(normal);
	}
	return *this * eta + normal * (eta * c - sqrtf(k));
}

// ---- SphVector ----

SphVector::SphVector(const Vector3 &v)
{
	r = v.length();
	// The zero vector would give 0/0 in phi below.
	if(r == 0.0f) {
		theta = phi = 0.0f;
		return;
	}
	// theta lies in [−pi, pi] and phi in [0, pi]; v = (0, 2, 0) gives r = 2, theta = 0, phi = 0.
	theta = atan2f(v.z, v.x);
	// Rounding can push y / r just past 1.
	phi = acosf(fmaxf(-1.0f, fminf(1.0f, v.y / r)));
}

// ---- stream output ----

std::ostream &operator<<(std::ostream &out, const Vector2 &v)
{
	return out << "[" << v.x << " " << v.y << "]";
}

std::ostream &operator<<(std::ostream &out, const Vector3 &v)
{
	return out << "[" << v.x << " " << v.y << " " << v.z << "]";
}

std::ostream &operator<<(std::ostream &out, const Vector4 &v)
{
	return out << "[" << v.x << " " << v.y << " " << v.z << " " << v.w << "]";
}
