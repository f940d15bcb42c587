#include "math/quat.h"

void Quaternion::set_rotation(const Vector3 &axis, float angle)
{
	float half = angle * 0.5f;
	s = cosf(half);
	v = axis * sinf(half);
}

Quaternion Quaternion::inverse() const
{
	return conjugate() * (1.0f / length_sq());
}

void Quaternion::rotate(const Quaternion &q)
{
	*this = q * *this * q.conjugate();
}

void Quaternion::rotate(const Vector3 &axis, float angle)
{
	*this *= Quaternion(axis, angle);
}

Matrix3x3 Quaternion::get_rotation_matrix() const
{
	float x = v.x, y = v.y, z = v.z;
	return Matrix3x3(
			1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + s * z), 2.0f * (x * z - s * y),
			2.0f * (x * y - s * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + s * x),
			2.0f * (x * z + s * y), 2.0f * (y * z - s * x), 1.0f - 2.0f * (x * x + y * y));
}

Quaternion slerp(const Quaternion &q1, const Quaternion &q2, float t)
{
	float d = q1.s * q2.s + dot_product(q1.v, q2.v);

	// q and −q are the same rotation: going to −q2 when the dot product is
	// negative takes the shorter arc, with the angle measured against −d.
	Quaternion to = q2;
	if(d < 0.0f) {
		to = -q2;
		d = -d;
	}
	// Equal ends: for unit quaternions d then rounds to 1 or just past it,
	// where the angle below would be 0 or NaN.
	if(q1 == q2 || d >= 1.0f - xsmall_number) {
		return q1;
	}
	if(t == 0.0f) {
		return q1.normalized();
	}
	if(t == 1.0f) {
		return to.normalized();
	}

	float theta = atan2f(sqrtf(1.0f - d * d), d);
	float sin_theta = sinf(theta);
	float w1 = sinf((1.0f - t) * theta) / sin_theta;
	float w2 = sinf(t * theta) / sin_theta;
	return (q1 * w1 + to * w2).normalized();
}

std::ostream &operator<<(std::ostream &out, const Quaternion &q)
{
	return out << "(" << q.s << ", " << q.v << ")";
}
