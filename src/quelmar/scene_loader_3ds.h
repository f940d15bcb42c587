// Internals of the 3DS scene loader, shared by its units: the conversions
// from lib3ds records to engine values, and the conversion of materials,
// lights, cameras and the node hierarchy. The public contract is in
// scene_loader.h.
#ifndef QUELMAR_SCENE_LOADER_3DS_H_
#define QUELMAR_SCENE_LOADER_3DS_H_

#include <string.h>

#include <string>

#include <lib3ds/file.h>

#include "math/vmath.h"

class Material;
class Scene;
class XFormNode;

// 3DS frames per second.
const int FRAMES_PER_SEC_3DS = 30;

// (x, y, z) of the z-up file becomes (x, z, y).
inline Vector3 conv_vec(const Lib3dsVector v)
{
	return Vector3(v[0], v[2], v[1]);
}

// A lib3ds quaternion (x, y, z, w) with the same axis swap.
inline Quaternion conv_quat(const Lib3dsQuat q)
{
	return Quaternion(q[3], Vector3(q[0], q[2], q[1]));
}

// The keyframe time of a 3DS frame, truncated; frames are never negative
// here (get_frames leaves such keys out).
inline unsigned long frame_to_msec(int frame)
{
	return (unsigned long)frame * 1000 / FRAMES_PER_SEC_3DS;
}

// A fixed-size name field of a lib3ds record as a string, stopping at the
// field's end even when the file left it unterminated.
template <size_t N>
std::string name_of(const char (&field)[N])
{
	return std::string(field, strnlen(field, N));
}

// The inverse of the node's world transformation at frame 0 (parents
// included); false when the node is scaled to nothing on some axis.
bool world_to_node(const XFormNode *node, Matrix4x4 *to_node);

// Fills mat from the file's material of that name. Returns false, leaving
// mat alone, when the name is empty or the file defines no such material.
bool convert_material(Lib3dsFile *file, const std::string &name, Material *mat,
		const char *fname);

// Adds a point light for every omni light of the file (spot lights are
// skipped; lights past the scene's light table are dropped with a warning).
void load_lights(Lib3dsFile *file, Scene *scene, const char *fname);
// Adds a target camera for every camera of the file.
void load_cameras(Lib3dsFile *file, Scene *scene, const char *fname);
// Links the scene's objects to their parents and children as the file's
// object nodes are linked.
void link_hierarchy(Lib3dsFile *file, Scene *scene, const char *fname);

#endif  // QUELMAR_SCENE_LOADER_3DS_H_
