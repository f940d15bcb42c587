#include "quelmar/primitives.h"

#include "quelmar/gen_geom.h"

// Each constructor runs Object() first, so the generator fills a mesh that
// is already set static or dynamic; get_mesh_ptr has the bounding sphere
// fitted at the first render.

ObjCube::ObjCube(float size, int subdiv)
{
	create_cube(get_mesh_ptr(), size, subdiv);
}

ObjPlane::ObjPlane(const Vector3 &normal, const Vector2 &size, int subdiv)
{
	create_plane(get_mesh_ptr(), normal, size, subdiv);
}

ObjCylinder::ObjCylinder(float radius, float length, bool caps, int slices, int stacks)
{
	create_cylinder(get_mesh_ptr(), radius, length, caps, slices, stacks);
}

ObjSphere::ObjSphere(float radius, int subdiv)
{
	create_sphere(get_mesh_ptr(), radius, subdiv);
}

ObjTorus::ObjTorus(float tube_radius, float ring_radius, int subdiv)
{
	create_torus(get_mesh_ptr(), tube_radius, ring_radius, subdiv);
}

ObjTeapot::ObjTeapot(float size, int subdiv)
{
	create_teapot(get_mesh_ptr(), size, subdiv);
}
