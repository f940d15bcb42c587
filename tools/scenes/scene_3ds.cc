/*
 * Scene3ds wraps one lib3ds file. The constructor creates it and sets its frame range, the add_
 * methods convert the engine's y-up coordinates to 3DS ones and insert materials, meshes, nodes,
 * cameras and lights, and save writes the result after making its parent directories. add_object
 * makes a mesh and a keyframer node with the same name, and node ids count up from 0 in the order
 * objects are added.
 */
#include "scene_3ds.h"

#include <stdio.h>
#include <string.h>

#include <lib3ds/camera.h>
#include <lib3ds/file.h>
#include <lib3ds/light.h>
#include <lib3ds/material.h>
#include <lib3ds/matrix.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include "image_write.h"

namespace {

void to_3ds(const Vec3 &v, float *out)
{
	// y and z swap, so (1, 2, 3) becomes (1, 3, 2); this swap mirrors space, which is why
	// add_object reverses each face's corners.
	out[0] = v.x;
	out[1] = v.z;
	out[2] = v.y;
}

void copy_name(char *dst, size_t size, const char *src)
{
	// A null source gives an empty name, and a long one is cut to fit the fixed field.
	snprintf(dst, size, "%s", src ? src : "");
}

void set_rgba(float *dst, const Rgb &c)
{
	dst[0] = c.r;
	dst[1] = c.g;
	dst[2] = c.b;
	// Alpha is always 1.
	dst[3] = 1;
}

void add_pos_key(Lib3dsLin3Track *track, int frame, const Vec3 &v)
{
	Lib3dsLin3Key *key = lib3ds_lin3_key_new();
	key->tcb.frame = frame;
	to_3ds(v, key->value);
	lib3ds_lin3_track_insert(track, key);
}

void add_scale_key(Lib3dsLin3Track *track, int frame, float s)
{
	Lib3dsLin3Key *key = lib3ds_lin3_key_new();
	key->tcb.frame = frame;
	key->value[0] = key->value[1] = key->value[2] = s;
	lib3ds_lin3_track_insert(track, key);
}

void add_identity_rot_key(Lib3dsQuatTrack *track, int frame)
{
	Lib3dsQuatKey *key = lib3ds_quat_key_new();
	key->tcb.frame = frame;
	// A zero angle about the 3DS z axis, so the key applies no rotation.
	key->axis[2] = 1;
	key->angle = 0;
	lib3ds_quat_track_insert(track, key);
}

}  // namespace

Scene3ds::Scene3ds(int frames)
{
	file = lib3ds_file_new();
	file->frames = frames;
	file->segment_from = 0;
	// The active segment covers the whole range, 0 to frames.
	file->segment_to = frames;
	next_node_id = 0;
}

Scene3ds::~Scene3ds()
{
	lib3ds_file_free(file);
}

void Scene3ds::add_material(const MaterialDesc &desc)
{
	Lib3dsMaterial *mat = lib3ds_material_new();
	copy_name(mat->name, sizeof mat->name, desc.name);
	set_rgba(mat->ambient, desc.ambient);
	set_rgba(mat->diffuse, desc.diffuse);
	set_rgba(mat->specular, desc.specular);
	mat->shininess = desc.shininess;
	mat->shin_strength = desc.shin_strength;
	mat->shading = LIB3DS_PHONG;
	mat->self_illum = desc.self_illum;
	mat->two_sided = desc.two_sided;
	// Without a texture the material's first map is left unset.
	if(desc.texture) {
		copy_name(mat->texture1_map.name, sizeof mat->texture1_map.name, desc.texture);
		mat->texture1_map.percent = 1;
		mat->texture1_map.flags = 0;  // tiled
	}
	lib3ds_file_insert_material(file, mat);
}

void Scene3ds::add_object(const char *name, const MeshData &mesh, const char *material,
	const std::vector<ObjectKey> &keys, const Vec3 &pos)
{
	// With no keys the object sits at pos at scale 1; otherwise the first key gives its frame-0
	// placement.
	Vec3 origin = keys.empty() ? pos : keys[0].pos;
	float scale = keys.empty() ? 1.0f : keys[0].scale;

	// Mesh points are stored in world space at frame 0, scaled as the node
	// is then, and the mesh matrix is the object's frame-0 placement, as a
	// modeller writes them.
	Lib3dsMesh *m = lib3ds_mesh_new(name);
	lib3ds_matrix_identity(m->matrix);
	for(int i = 0; i < 3; i++) m->matrix[i][i] = scale;
	to_3ds(origin, m->matrix[3]);
	lib3ds_mesh_new_point_list(m, mesh.verts.size());
	lib3ds_mesh_new_texel_list(m, mesh.uvs.size());
	for(size_t i = 0; i < mesh.verts.size(); i++) {
		// For example, a vertex (1, 0, 0) with scale 0.001 and origin (0, 0, 1480) is stored as
		// (0.001, 1480, 0).
		to_3ds(mesh.verts[i] * scale + origin, m->pointL[i].pos);
		m->texelL[i][0] = mesh.uvs[i].x;
		m->texelL[i][1] = mesh.uvs[i].y;
	}
	lib3ds_mesh_new_face_list(m, mesh.faces.size());
	for(size_t i = 0; i < mesh.faces.size(); i++) {
		Lib3dsFace *f = m->faceL + i;
		// Swapping two axes mirrors the space, so the corner order flips too.
		f->points[0] = mesh.faces[i].v[0];
		f->points[1] = mesh.faces[i].v[2];
		f->points[2] = mesh.faces[i].v[1];
		f->flags = LIB3DS_FACE_FLAG_VIS_AB | LIB3DS_FACE_FLAG_VIS_BC | LIB3DS_FACE_FLAG_VIS_AC;
		// Every face is in smoothing group 1.
		f->smoothing = 1;
		copy_name(f->material, sizeof f->material, material);
	}
	lib3ds_file_insert_mesh(file, m);

	Lib3dsNode *node = lib3ds_node_new_object();
	copy_name(node->name, sizeof node->name, name);
	node->node_id = next_node_id++;
	node->parent_id = LIB3DS_NO_PARENT;
	Lib3dsObjectData *obj = &node->data.object;
	// A keyless object still gets one position key and one scale key at frame 0.
	if(keys.empty()) {
		add_pos_key(&obj->pos_track, 0, pos);
		add_scale_key(&obj->scl_track, 0, 1);
	}
	for(const ObjectKey &k : keys) {
		add_pos_key(&obj->pos_track, k.frame, k.pos);
		add_scale_key(&obj->scl_track, k.frame, k.scale);
	}
	// Every node gets one identity rotation key at frame 0, whatever its position keys.
	add_identity_rot_key(&obj->rot_track, 0);
	lib3ds_file_insert_node(file, node);
}

void Scene3ds::add_camera(const char *name, const Vec3 &pos, const Vec3 &target, float fov)
{
	Lib3dsCamera *cam = lib3ds_camera_new(name);
	to_3ds(pos, cam->position);
	to_3ds(target, cam->target);
	cam->fov = fov;
	// The clipping range is fixed at 1 to 50000 units for every camera.
	cam->near_range = 1;
	cam->far_range = 50000;
	lib3ds_file_insert_camera(file, cam);
}

void Scene3ds::add_light(const char *name, const Vec3 &pos, const Rgb &color, float multiplier)
{
	Lib3dsLight *light = lib3ds_light_new(name);
	to_3ds(pos, light->position);
	light->color[0] = color.r;
	light->color[1] = color.g;
	light->color[2] = color.b;
	light->multiplier = multiplier;
	lib3ds_file_insert_light(file, light);
}

bool Scene3ds::save(const char *path)
{
	// When the directories cannot be made, save returns false before trying lib3ds; only a lib3ds
	// failure prints its message here.
	if(!make_parent_dirs(path)) return false;
	if(!lib3ds_file_save(file, path)) {
		fprintf(stderr, "%s: lib3ds could not write the file\n", path);
		return false;
	}
	return true;
}
