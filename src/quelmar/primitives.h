// Primitive objects: each is a plain Object whose constructor fills the mesh
// with one of the geometry generators (see gen_geom.h for the shapes and
// how the counts are raised to usable values).
#ifndef QUELMAR_PRIMITIVES_H_
#define QUELMAR_PRIMITIVES_H_

#include "math/vector.h"
#include "quelmar/object.h"

class ObjCube : public Object {
public:
	// Edge size, centred on the origin.
	explicit ObjCube(float size = 1.0f, int subdiv = 0);
};

class ObjPlane : public Object {
public:
	// size.x by size.y, facing normal.
	ObjPlane(const Vector3 &normal = Vector3(0.0f, 1.0f, 0.0f),
			const Vector2 &size = Vector2(1.0f, 1.0f), int subdiv = 0);
};

class ObjCylinder : public Object {
public:
	// Along y, centred on the origin; caps closes both ends.
	ObjCylinder(float radius = 1.0f, float length = 1.0f, bool caps = true,
			int slices = 12, int stacks = 0);
};

class ObjSphere : public Object {
public:
	explicit ObjSphere(float radius = 1.0f, int subdiv = 5);
};

class ObjTorus : public Object {
public:
	// Around the y axis.
	ObjTorus(float tube_radius = 0.25f, float ring_radius = 1.0f, int subdiv = 5);
};

class ObjTeapot : public Object {
public:
	// The Utah teapot, y up, scaled by size.
	explicit ObjTeapot(float size = 1.0f, int subdiv = 5);
};

#endif  // QUELMAR_PRIMITIVES_H_
