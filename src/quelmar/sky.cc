/*
 * Builds the sky box from a cube primitive turned inside out, with cube-map coordinates taken from
 * each vertex's direction and an emissive-only material.
 */
#include "quelmar/sky.h"

#include "quelmar/material.h"
#include "quelmar/object.h"
#include "quelmar/primitives.h"

Object *create_skycube(float size, Texture *cube)
{
	Object *sky = new ObjCube(size, 4);
	// Reversing the winding makes the faces the ones seen from inside the cube.
	sky->get_mesh_ptr()->invert_winding();

	// The cube map is looked up by direction; its t axis runs downwards.
	Vertex *verts = sky->get_mod_vertex_data();
	unsigned long count = sky->get_vertex_count();
	for(unsigned long i = 0; i < count; i++) {
		Vector3 n = verts[i].pos.normalized();
		verts[i].tex[0] = TexCoord(n.x, -n.y, n.z);
	}

	Material mat;
	// Black ambient, diffuse and specular with full emission, so the scene's lights leave the
	// sky's colour unchanged.
	mat.ambient_color = mat.diffuse_color = mat.specular_color = Color(0.0f);
	mat.emissive_color = Color(1.0f);
	mat.set_texture(cube, TEXSLOT_BASE);
	sky->set_material(mat);
	sky->set_texture_addressing(TEXADDR_CLAMP);
	return sky;
}
