/*
 * Defines the extrude offset and the stream printers for triangles and edges that are declared
 * with the mesh records.
 */
#include "quelmar/geom_types.h"

Vector3 extrude(const Vector3 &point, float distance, const Vector3 &origin,
		bool origin_is_direction)
{
	Vector3 dir = origin_is_direction ? origin : point - origin;
	// For example, point (2, 0, 0), origin at zero as a position, distance 1: the direction is (1,
	// 0, 0) and the result is (3, 0, 0).
	return point + dir.normalized() * distance;
}

std::ostream &operator<<(std::ostream &out, const Triangle &tri)
{
	return out << "[" << tri.v[0] << ", " << tri.v[1] << ", " << tri.v[2] << "]";
}

std::ostream &operator<<(std::ostream &out, const Edge &edge)
{
	return out << "v(" << edge.vertices[0] << ", " << edge.vertices[1] << ")"
		<< " t(" << edge.adjfaces[0] << ", " << edge.adjfaces[1] << ")";
}
