/*
 * Builds a 3DS file in memory with lib3ds from meshes, materials, lights, cameras and nodes, then
 * writes it with lib3ds_file_save. Each add_ method creates the lib3ds record, fills the fields a
 * test needs and inserts it into file_. The returned pointer lets a test add keys or change fields
 * afterwards. Node ids come from next_id_, counting up from 0 in creation order across all node
 * kinds. The destructor frees file_ with lib3ds_file_free. TempDir gives tests a directory to save
 * into, which is removed with rm -rf on destruction.
 */
#include "file_3ds.h"

#include <stdio.h>
#include <stdlib.h>

#include <lib3ds/matrix.h>

namespace {

void set_xyz(float *dst, const Xyz &v)
{
	dst[0] = v.x;
	dst[1] = v.y;
	dst[2] = v.z;
}

void set_name(char *dst, size_t size, const char *src)
{
	// Going through snprintf truncates a name too long for the fixed-size field and always
	// terminates it; null becomes an empty name.
	snprintf(dst, size, "%s", src ? src : "");
}

}  // namespace

File3ds::File3ds() : file_(lib3ds_file_new()), next_id_(0)
{
	// The animation spans frames 0 to 100, so keys up to frame 100 lie inside the segment.
	file_->frames = 100;
	file_->segment_from = 0;
	file_->segment_to = 100;
}

File3ds::~File3ds()
{
	lib3ds_file_free(file_);
}

Lib3dsMesh *File3ds::add_mesh(const char *name, const std::vector<Xyz> &points,
		const std::vector<Face3> &faces, const char *material)
{
	Lib3dsMesh *mesh = lib3ds_mesh_new(name);
	lib3ds_matrix_identity(mesh->matrix);
	// The point and face lists are allocated at their final size before the loops write into
	// pointL and faceL.
	lib3ds_mesh_new_point_list(mesh, points.size());
	for(size_t i = 0; i < points.size(); i++) {
		set_xyz(mesh->pointL[i].pos, points[i]);
	}
	lib3ds_mesh_new_face_list(mesh, faces.size());
	for(size_t i = 0; i < faces.size(); i++) {
		Lib3dsFace *f = mesh->faceL + i;
		f->points[0] = faces[i].a;
		f->points[1] = faces[i].b;
		f->points[2] = faces[i].c;
		// Every face is put in smoothing group 1.
		f->smoothing = 1;
		set_name(f->material, sizeof f->material, material);
	}
	lib3ds_file_insert_mesh(file_, mesh);
	return mesh;
}

Lib3dsNode *File3ds::add_object_node(const char *name, int parent)
{
	Lib3dsNode *node = lib3ds_node_new_object();
	set_name(node->name, sizeof node->name, name);
	// Ids are handed out in order: the first node made gets 0 and the next gets 1, whatever its
	// kind. A test can therefore pass id_of(parent) as another node's parent.
	node->node_id = next_id_++;
	node->parent_id = parent;
	lib3ds_file_insert_node(file_, node);
	return node;
}

Lib3dsNode *File3ds::add_light_node(const char *name)
{
	Lib3dsNode *node = lib3ds_node_new_light();
	set_name(node->name, sizeof node->name, name);
	node->node_id = next_id_++;
	node->parent_id = LIB3DS_NO_PARENT;
	lib3ds_file_insert_node(file_, node);
	return node;
}

Lib3dsNode *File3ds::add_camera_node(const char *name)
{
	Lib3dsNode *node = lib3ds_node_new_camera();
	set_name(node->name, sizeof node->name, name);
	node->node_id = next_id_++;
	node->parent_id = LIB3DS_NO_PARENT;
	lib3ds_file_insert_node(file_, node);
	return node;
}

Lib3dsMaterial *File3ds::add_material(const char *name)
{
	Lib3dsMaterial *mat = lib3ds_material_new();
	set_name(mat->name, sizeof mat->name, name);
	lib3ds_file_insert_material(file_, mat);
	return mat;
}

Lib3dsLight *File3ds::add_light(const char *name, const Xyz &pos)
{
	Lib3dsLight *light = lib3ds_light_new(name);
	set_xyz(light->position, pos);
	// Full white at multiplier 1.
	light->color[0] = light->color[1] = light->color[2] = 1.0f;
	light->multiplier = 1.0f;
	lib3ds_file_insert_light(file_, light);
	return light;
}

Lib3dsCamera *File3ds::add_camera(const char *name, const Xyz &pos, const Xyz &target, float fov)
{
	Lib3dsCamera *cam = lib3ds_camera_new(name);
	set_xyz(cam->position, pos);
	set_xyz(cam->target, target);
	cam->fov = fov;
	cam->near_range = 1.0f;
	cam->far_range = 1000.0f;
	lib3ds_file_insert_camera(file_, cam);
	return cam;
}

void File3ds::pos_key(Lib3dsLin3Track *track, int frame, const Xyz &v)
{
	Lib3dsLin3Key *key = lib3ds_lin3_key_new();
	key->tcb.frame = frame;
	set_xyz(key->value, v);
	lib3ds_lin3_track_insert(track, key);
}

void File3ds::rot_key(Lib3dsQuatTrack *track, int frame, const Xyz &axis, float angle)
{
	Lib3dsQuatKey *key = lib3ds_quat_key_new();
	key->tcb.frame = frame;
	set_xyz(key->axis, axis);
	key->angle = angle;
	lib3ds_quat_track_insert(track, key);
}

void File3ds::scl_key(Lib3dsLin3Track *track, int frame, const Xyz &v)
{
	// Scaling keys use the same track type as position keys, so one insertion serves both.
	pos_key(track, frame, v);
}

std::string File3ds::save(const std::string &dir, const char *fname)
{
	std::string path = dir + "/" + fname;
	// lib3ds_file_save returns false on failure, and the empty string returned then tells the
	// caller.
	if(!lib3ds_file_save(file_, path.c_str())) return "";
	return path;
}

TempDir::TempDir()
{
	char tmpl[] = "/tmp/quelmar_3ds_XXXXXX";
	// When mkdtemp fails, path_ stays empty and the destructor removes nothing.
	if(mkdtemp(tmpl)) path_ = tmpl;
}

TempDir::~TempDir()
{
	if(path_.empty()) return;
	// The path is single-quoted so the shell takes it as one word.
	std::string cmd = "rm -rf '" + path_ + "'";
	if(system(cmd.c_str()) != 0) {
		fprintf(stderr, "TempDir: could not remove %s\n", path_.c_str());
	}
}
