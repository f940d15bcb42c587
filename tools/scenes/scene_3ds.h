// Writes 3D Studio files through lib3ds from meshes and keys given in the
// engine's y-up frame. The file itself is z-up like every 3DS file: each
// point (x, y, z) is stored as (x, z, y) and each face's corner order is
// reversed, so that the scene loader's conversion gives the input back.
// Keys are frame numbers at 30 frames per second.
#ifndef TOOLS_SCENES_SCENE_3DS_H_
#define TOOLS_SCENES_SCENE_3DS_H_

#include <vector>

#include "mesh_build.h"

struct Lib3dsFile;

struct Rgb {
	float r, g, b;
};

struct MaterialDesc {
	const char *name;
	Rgb ambient;
	Rgb diffuse;
	Rgb specular;
	float shininess;      // 0 to 1; the loader raises 2 to ten times this
	float shin_strength;  // scales the specular colour
	const char *texture;  // base map file name, or null
	bool self_illum;
	bool two_sided;
};

// Placement of an object at one frame. Rotation is not animated here: an
// object's orientation is built into its mesh.
struct ObjectKey {
	int frame;
	Vec3 pos;
	float scale;
};

class Scene3ds {
public:
	// `frames` is the length of the animation segment.
	explicit Scene3ds(int frames);
	~Scene3ds();

	void add_material(const MaterialDesc &mat);

	// Adds a mesh object and its node. Vertices are relative to the object's
	// origin, which sits at the first key's position; with no keys the
	// object stays at `pos`. Keys must be in ascending frame order and start
	// at frame 0. `material` may be null for none.
	void add_object(const char *name, const MeshData &mesh, const char *material,
		const std::vector<ObjectKey> &keys, const Vec3 &pos = Vec3());

	// A camera without keys; `fov` is the horizontal angle in degrees.
	void add_camera(const char *name, const Vec3 &pos, const Vec3 &target, float fov);

	// An omni light without keys.
	void add_light(const char *name, const Vec3 &pos, const Rgb &color, float multiplier);

	// Returns false (after a message on stderr naming the file) on failure.
	bool save(const char *path);

private:
	Lib3dsFile *file;
	int next_node_id;
};

#endif  // TOOLS_SCENES_SCENE_3DS_H_
