/*
 * Builds a frame from a direction and turns its three axis vectors together; the Euler and
 * axis-angle forms build a matrix or quaternion and pass it on.
 */
#include "math/basis.h"

Basis::Basis(const Vector3 &dir, bool left_handed)
{
	(void)left_handed;
	k = dir;
	j = Vector3(0, 1, 0);
	i = cross_product(j, k);
	// Redoing j makes it perpendicular to both k and i.
	j = cross_product(k, i);
}

void Basis::rotate(float x, float y, float z)
{
	Matrix4x4 mat;
	mat.set_rotation(Vector3(x, y, z));
	rotate(mat);
}

void Basis::rotate(const Vector3 &axis, float angle)
{
	rotate(Quaternion(axis, angle));
}

void Basis::rotate(const Quaternion &q)
{
	i.transform(q);
	j.transform(q);
	k.transform(q);
}

void Basis::rotate(const Matrix4x4 &mat)
{
	i.transform(mat);
	j.transform(mat);
	k.transform(mat);
}

Matrix3x3 Basis::create_rotation_matrix() const
{
	return Matrix3x3(i.x, j.x, k.x,
			i.y, j.y, k.y,
			i.z, j.z, k.z);
}
