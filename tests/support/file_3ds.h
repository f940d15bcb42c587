// Small 3D Studio files for the loader's tests, built record by record and
// written with lib3ds. Coordinates are given as stored in the file (z up);
// the loader is expected to swap y and z.
#ifndef TEST_SUPPORT_FILE_3DS_H_
#define TEST_SUPPORT_FILE_3DS_H_

#include <string>
#include <vector>

#include <lib3ds/camera.h>
#include <lib3ds/file.h>
#include <lib3ds/light.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

struct Xyz {
	float x, y, z;
};

struct Face3 {
	unsigned short a, b, c;
};

class File3ds {
public:
	File3ds();
	~File3ds();

	File3ds(const File3ds &) = delete;
	File3ds &operator=(const File3ds &) = delete;

	Lib3dsFile *get() { return file_; }

	// A mesh of the points (in file coordinates) and faces, every face of
	// the material named (none for null).
	Lib3dsMesh *add_mesh(const char *name, const std::vector<Xyz> &points,
			const std::vector<Face3> &faces, const char *material = 0);
	// An object node with a new id; parent is another node's id or
	// LIB3DS_NO_PARENT.
	Lib3dsNode *add_object_node(const char *name, int parent = LIB3DS_NO_PARENT);
	Lib3dsNode *add_light_node(const char *name);
	Lib3dsNode *add_camera_node(const char *name);
	int id_of(const Lib3dsNode *node) const { return node->node_id; }

	Lib3dsMaterial *add_material(const char *name);
	Lib3dsLight *add_light(const char *name, const Xyz &pos);
	Lib3dsCamera *add_camera(const char *name, const Xyz &pos, const Xyz &target, float fov);

	// Keys on a node's position, rotation (angle about an axis) or scaling
	// track.
	static void pos_key(Lib3dsLin3Track *track, int frame, const Xyz &v);
	static void rot_key(Lib3dsQuatTrack *track, int frame, const Xyz &axis, float angle);
	static void scl_key(Lib3dsLin3Track *track, int frame, const Xyz &v);

	// Writes the file into dir and returns its path, "" when lib3ds fails.
	std::string save(const std::string &dir, const char *fname);

private:
	Lib3dsFile *file_;
	int next_id_;
};

// A fresh directory under /tmp, removed with everything in it on
// destruction.
class TempDir {
public:
	TempDir();
	~TempDir();

	TempDir(const TempDir &) = delete;
	TempDir &operator=(const TempDir &) = delete;

	const std::string &path() const { return path_; }
	std::string file(const char *name) const { return path_ + "/" + name; }

private:
	std::string path_;
};

#endif  // TEST_SUPPORT_FILE_3DS_H_
