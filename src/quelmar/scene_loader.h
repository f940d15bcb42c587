// Reading 3D Studio (.3ds) scenes through lib3ds.
//
// Every mesh with faces becomes an Object with its material and keyframe
// animation, a mesh without faces becomes a Catmull-Rom curve, omni lights
// become point lights, cameras become target cameras, and the file's node
// hierarchy becomes parent and child links between the scene's nodes.
//
// 3DS data is z-up and the engine y-up: every position, pivot, scale,
// direction and normal (x, y, z) becomes (x, z, y), a rotation quaternion
// (x, y, z, w) becomes scalar w with vector (x, z, y), and since swapping
// two axes mirrors the space, each face's corner order is reversed. A key
// at 3DS frame f becomes a keyframe at f × 1000 / 30 milliseconds.
//
// Texture names in materials are looked up in the scene data directory
// (set_scene_data_path) by their base name: as written, else in any case.
//
// Mesh points are stored in world space with the node's placement at frame
// 0 (scale included); each object's points are taken into its node's space
// so that at frame 0 they land where the file stores them, parents and all.
//
// Broken files are repaired where the rest of the file still makes sense,
// with a warning naming the file: faces that name vertices past the end of
// their mesh are dropped, a texture-coordinate list shorter than the point
// list covers only its own points, lists that lib3ds hands over without
// their data count as empty, and parent links that would make a node its
// own ancestor are not made.
#ifndef QUELMAR_SCENE_LOADER_H_
#define QUELMAR_SCENE_LOADER_H_

#include <vector>

#include <lib3ds/types.h>

class Scene;
class TriMesh;
class XFormNode;
struct Lib3dsCameraData;
struct Lib3dsLightData;
struct Lib3dsObjectData;

// The directory texture names are looked up in; null or empty for the
// current directory. At most 255 characters are kept, and a "/" is added
// when missing and there is room for it.
void set_scene_data_path(const char *dir);

// The data directory followed by the part of name after its last
// backslash: the file of that name when it exists, else one whose name
// differs only in case (the lowercased spelling first), else the name
// lowercased. The result lives in a buffer that the next call overwrites.
// Null for a null or empty name.
const char *tex_path(const char *name);

// A new scene (owned by the caller) from the 3DS file. Null, after the
// error "load_scene: could not load <file>", when lib3ds cannot read it.
Scene *load_scene(const char *file);

// A new mesh (owned by the caller): the mesh of the object called name in
// the 3DS file, or, when the file is not a 3DS file or name is null, the
// PLY file's mesh. Null when there is no such object or neither reader can
// load the file.
TriMesh *load_mesh(const char *file, const char *name);

// Converts every mesh of the file into the scene: objects, or curves for
// meshes without faces. fname names the file in messages.
void load_objects(Lib3dsFile *file, Scene *scene, const char *fname = "3ds file");

// Adds keyframes to node from the 3DS node of that name and type
// (LIB3DS_OBJECT_NODE, LIB3DS_CAMERA_NODE or LIB3DS_LIGHT_NODE). Returns
// true when keyframes were added (and for any other type, which adds
// none); false when there is no such node or it has fewer than two keys.
bool load_keyframes(Lib3dsFile *file, const char *name, Lib3dsNodeTypes type, XFormNode *node);

// The frame numbers at which the node has keys: the position track's for
// cameras and lights; the position, rotation and scaling tracks' for
// objects, each number once. Empty when there are fewer than two (the node
// is not animated). Keys before frame 0 are left out.
std::vector<int> get_frames(const Lib3dsCameraData *cam);
std::vector<int> get_frames(const Lib3dsLightData *light);
std::vector<int> get_frames(const Lib3dsObjectData *obj);

#endif  // QUELMAR_SCENE_LOADER_H_
