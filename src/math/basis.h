// An orthogonal frame of three axis vectors, used to orient billboards, line
// strokes and generated geometry. Nothing here normalises the axes.
#ifndef MATH_BASIS_H_
#define MATH_BASIS_H_

#include "math/matrix.h"
#include "math/quat.h"
#include "math/vector.h"

class Basis {
public:
	Vector3 i, j, k;

	Basis() : i(1, 0, 0), j(0, 1, 0), k(0, 0, 1) {}
	Basis(const Vector3 &i, const Vector3 &j, const Vector3 &k) : i(i), j(j), k(k) {}
	// k = dir, j = up (0, 1, 0), i = j × k, then j = k × i; the flag has no
	// effect. A dir along the y axis gives a zero i and j.
	Basis(const Vector3 &dir, bool left_handed);

	// By Matrix4x4::set_rotation(Vector3(x, y, z)).
	void rotate(float x, float y, float z);
	// By Quaternion(axis, angle), as Vector3::transform(Quaternion).
	void rotate(const Vector3 &axis, float angle);
	void rotate(const Quaternion &q);
	// Each axis is transformed as a point, translation included.
	void rotate(const Matrix4x4 &mat);

	// The matrix whose columns are i, j and k.
	Matrix3x3 create_rotation_matrix() const;
};

#endif  // MATH_BASIS_H_
