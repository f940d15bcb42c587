// The metaball box: four spheres whose radii are the blob's field energies
// circle inside the box on closed Lissajous paths. The part plays them with
// wrapping time, so each path ends where it starts.
#include "scenes.h"

#include <math.h>

#include "scene_3ds.h"

namespace {

const int loop_frames = 600;  // 20 seconds
const int key_step = 2;
const float box_half = 5.65f;

struct SpherePath {
	const char *name;
	float radius;
	float amp[3];
	int freq[3];  // whole turns per loop, so the path closes
	float phase[3];
};

const SpherePath paths[4] = {
	{"Sphere01", 1.6f, {3.0f, 2.6f, 2.8f}, {1, 2, 1}, {0.0f, 0.5f, 1.6f}},
	{"Sphere02", 1.3f, {3.2f, 2.8f, 2.4f}, {2, 1, 1}, {1.2f, 0.0f, 3.5f}},
	{"Sphere03", 1.8f, {2.6f, 3.0f, 2.6f}, {1, 1, 2}, {2.4f, 1.9f, 0.3f}},
	{"Sphere04", 1.4f, {3.1f, 2.4f, 3.0f}, {1, 3, 2}, {4.0f, 2.7f, 5.1f}}
};

Vec3 path_point(const SpherePath &p, int frame)
{
	float t = 6.2831853f * frame / loop_frames;
	float c[3];
	for(int i = 0; i < 3; i++) c[i] = p.amp[i] * sinf(p.freq[i] * t + p.phase[i]);
	return Vec3(c[0], c[1], c[2]);
}

}  // namespace

bool write_cube_traj(const char *path)
{
	Scene3ds scene(loop_frames);

	scene.add_object("Box01", make_box(Vec3(-box_half, -box_half, -box_half), Vec3(box_half, box_half, box_half)),
		0, std::vector<ObjectKey>());

	for(const SpherePath &p : paths) {
		std::vector<ObjectKey> keys;
		for(int f = 0; f < loop_frames; f += key_step) {
			keys.push_back(ObjectKey{f, path_point(p, f), 1});
		}
		// The last key repeats the first exactly, so the loop has no seam.
		keys.push_back(ObjectKey{loop_frames, path_point(p, 0), 1});
		scene.add_object(p.name, make_sphere(p.radius, 24, 16), 0, keys);
	}

	scene.add_camera("Camera01", Vec3(0, 0, -20), Vec3(0, 0, 0), 40);
	return scene.save(path);
}
