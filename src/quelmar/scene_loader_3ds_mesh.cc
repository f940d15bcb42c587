// Meshes from 3DS mesh records: objects with their placement, triangles,
// material and keyframes, or curves for meshes without faces.
#include <cmath>
#include <vector>

#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include "common/log.h"
#include "gfx/curves.h"
#include "quelmar/object.h"
#include "quelmar/scene.h"
#include "quelmar/scene_loader.h"
#include "quelmar/scene_loader_3ds.h"

namespace {

// The node's placement at the frame last evaluated.
struct Placement {
	Vector3 pos;
	Quaternion rot;
	Vector3 scale;
	Vector3 pivot;

	Placement() : scale(1.0f, 1.0f, 1.0f) {}
};

Placement find_placement(Lib3dsFile *file, const std::string &name, const char *fname)
{
	Placement pl;
	Lib3dsNode *node = lib3ds_file_node_by_name(file, name.c_str(), LIB3DS_OBJECT_NODE);
	if(!node) {
		warning("%s: object \"%s\" does not have a corresponding node!", fname, name.c_str());
		return pl;
	}
	const Lib3dsObjectData &data = node->data.object;
	pl.pos = conv_vec(data.pos);
	pl.rot = conv_quat(data.rot);
	pl.scale = conv_vec(data.scl);
	pl.pivot = conv_vec(data.pivot);
	return pl;
}

// The mesh's points as stored (in world space, converted to the engine's
// axes), with their texture coordinates in both sets.
std::vector<Vertex> convert_points(const Lib3dsMesh *mesh, const std::string &name,
		const char *fname)
{
	unsigned long count = mesh->pointL ? mesh->points : 0;
	if(mesh->points && !mesh->pointL) {
		warning("%s: mesh \"%s\" has %lu points but no point list; it counts as empty",
				fname, name.c_str(), (unsigned long)mesh->points);
	}

	unsigned long texels = mesh->texelL ? mesh->texels : 0;
	if(texels && texels < count) {
		warning("%s: mesh \"%s\" has %lu texture coordinates for %lu points; the rest get (0, 0)",
				fname, name.c_str(), texels, count);
	}

	std::vector<Vertex> verts(count);
	for(unsigned long i = 0; i < count; i++) {
		verts[i].pos = conv_vec(mesh->pointL[i].pos);
		if(i < texels) {
			TexCoord tc(mesh->texelL[i][0], mesh->texelL[i][1], 0.0f);
			verts[i].tex[0] = verts[i].tex[1] = tc;
		}
	}
	return verts;
}

// The faces as triangles with their corner order reversed. Faces that name
// a vertex the mesh does not have are dropped.
std::vector<Triangle> convert_faces(const Lib3dsMesh *mesh, unsigned long vcount,
		const std::string &name, const char *fname)
{
	std::vector<Triangle> tris;
	tris.reserve(mesh->faces);

	unsigned long dropped = 0;
	for(unsigned long i = 0; i < mesh->faces; i++) {
		const Lib3dsFace &face = mesh->faceL[i];
		if(face.points[0] >= vcount || face.points[1] >= vcount || face.points[2] >= vcount) {
			dropped++;
			continue;
		}
		Triangle tri(face.points[0], face.points[2], face.points[1]);
		tri.normal = conv_vec(face.normal);
		tri.smoothing_group = face.smoothing;
		tris.push_back(tri);
	}

	if(dropped) {
		warning("%s: mesh \"%s\": %lu of %lu faces name vertices past its %lu points; they are left out",
				fname, name.c_str(), dropped, (unsigned long)mesh->faces, vcount);
	}
	return tris;
}

Object *convert_object(Lib3dsFile *file, const Lib3dsMesh *mesh, const Placement &pl,
		const std::vector<Vertex> &verts, const std::string &name, const char *fname)
{
	Object *obj = new Object;
	obj->set_dynamic(false);
	obj->name = name;
	obj->set_position(pl.pos - pl.pivot, LOCAL_PRS_TIME);
	obj->set_rotation(pl.rot, LOCAL_PRS_TIME);
	obj->set_scaling(pl.scale, LOCAL_PRS_TIME);
	obj->set_pivot(pl.pivot);

	// An object has one material: the one of its first face.
	Material mat;
	if(convert_material(file, name_of(mesh->faceL[0].material), &mat, fname)) {
		obj->set_material(mat);
	}

	// Keyframes carry the whole transformation; the pivot stays.
	if(load_keyframes(file, name.c_str(), LIB3DS_OBJECT_NODE, obj)) {
		obj->reset_position(LOCAL_PRS_TIME);
		obj->reset_rotation(LOCAL_PRS_TIME);
		obj->reset_scaling(LOCAL_PRS_TIME);
	}

	// The points already carry the node's placement at frame 0 (scale
	// included): they go into the node's own space, so that placing the
	// node puts them back where the file has them.
	std::vector<Triangle> tris = convert_faces(mesh, verts.size(), name, fname);
	obj->get_mesh_ptr()->set_data(verts.data(), verts.size(), tris.data(), tris.size());
	Matrix4x4 to_node;
	if(world_to_node(obj, &to_node)) {
		obj->get_mesh_ptr()->apply_xform(to_node);
	} else {
		warning("%s: object \"%s\" is scaled to nothing at frame 0; its points are left as stored",
				fname, name.c_str());
	}
	obj->calculate_normals();
	return obj;
}

Curve *convert_curve(const Placement &pl, const std::vector<Vertex> &verts,
		const std::string &name)
{
	Curve *curve = new CatmullRomSpline;
	curve->name = name;
	Vector3 offset = pl.pos - pl.pivot;
	for(const Vertex &v : verts) {
		curve->add_control_point((v.pos - pl.pos).transformed(pl.rot) + offset);
	}
	return curve;
}

}  // namespace

bool world_to_node(const XFormNode *node, Matrix4x4 *to_node)
{
	Matrix4x4 inv = node->get_prs(0).get_xform_matrix().inverse();
	for(int i = 0; i < 4; i++) {
		for(int j = 0; j < 4; j++) {
			if(!std::isfinite(inv.m[i][j])) return false;
		}
	}
	*to_node = inv;
	return true;
}

void load_objects(Lib3dsFile *file, Scene *scene, const char *fname)
{
	if(!file || !scene) return;
	if(!fname) fname = "3ds file";

	unsigned long total = 0;
	for(Lib3dsMesh *mesh = file->meshes; mesh; mesh = mesh->next) {
		std::string name = name_of(mesh->name);
		Placement pl = find_placement(file, name, fname);
		std::vector<Vertex> verts = convert_points(mesh, name, fname);

		if(mesh->faces && !mesh->faceL) {
			warning("%s: mesh \"%s\" has %lu faces but no face list; it counts as a curve",
					fname, name.c_str(), (unsigned long)mesh->faces);
		}

		if(mesh->faces && mesh->faceL) {
			Object *obj = convert_object(file, mesh, pl, verts, name, fname);
			total += obj->get_triangle_count();
			scene->add_object(obj);
		} else {
			scene->add_curve(convert_curve(pl, verts, name));
		}
	}
	scene->set_poly_count(total);
}
