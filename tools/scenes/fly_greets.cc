// The greetings: each group's name as solid gold lettering that comes in
// from far ahead, grows, and slides past beside the viewer at the origin.
// "Sphere01" sweeps slowly ahead of the viewer and the camera follows it, so
// each name arrives from where the gaze is heading. The part plays the
// scene at half speed.
#include "scenes.h"

#include <math.h>
#include <stdio.h>

#include "scene_3ds.h"
#include "text_mesh.h"

namespace {

const float pi = 3.14159265f;

const char *const groups[] = {
	"Plexivore", "Orbitrax", "Voxelburg", "Glimmerhaus",
	"Tetrafield", "Quaesitor", "Kitefolk", "Nullmark"
};
const int group_count = sizeof groups / sizeof *groups;

const int scene_frames = 540;  // 18 seconds of scene time
const int first_frame = 10;
const int spacing = 60;        // frames between two names
const int flight = 105;        // frames from far away to past the viewer
const int key_step = 3;

const float letter_height = 22;
const float letter_depth = 6;
const float hidden_scale = 0.001f;
const float gaze_dist = 300;

// Direction of the gaze at a frame: a slow sway left and right, and a
// little up and down.
Vec3 gaze(int frame)
{
	float t = (float)frame / scene_frames;
	float yaw = 0.6f * sinf(2 * pi * t);
	float pitch = 0.12f * sinf(4 * pi * t + 0.5f);
	return Vec3(sinf(yaw) * cosf(pitch), sinf(pitch), cosf(yaw) * cosf(pitch));
}

struct Flight {
	Vec3 dir, right, up;  // the name's own frame: it reads along right
	float side, lift;     // which way it swerves (+1 or -1)
	float width;
};

// Distance ahead at the flight's fraction tau: quickly in from 1480 units,
// slowly through the readable range (about 630 to 210 over the middle half)
// and quickly past the viewer to 60 units behind.
float flight_distance(float tau)
{
	float s = 2 * tau - 1;
	float s3 = s * s * s;
	return 380 - 300 * s - (s < 0 ? 800 : 140) * s3;
}

// Position at the flight's fraction tau: in along -dir, swerving aside late
// and far enough for the whole name to clear the viewer.
Vec3 flight_point(const Flight &f, float tau)
{
	float late = tau * tau * tau * tau * tau;
	float lateral = 10 + (f.width * 0.5f + 35 - 10) * late;
	float vertical = 6 + 20 * late;
	return f.dir * flight_distance(tau) + f.right * (f.side * lateral) + f.up * (f.lift * vertical);
}

std::vector<ObjectKey> flight_keys(const Flight &f, int start)
{
	std::vector<ObjectKey> keys;
	Vec3 first = flight_point(f, 0), last = flight_point(f, 1);
	// Shrunk to nothing and parked where it will appear, until its turn.
	if(start > 0) keys.push_back(ObjectKey{0, first, hidden_scale});
	for(int k = 0; k <= flight; k += key_step) {
		float grow = k / 12.0f;
		float scale = k == 0 ? hidden_scale : (grow < 1 ? grow : 1);
		keys.push_back(ObjectKey{start + k, flight_point(f, (float)k / flight), scale});
	}
	if(flight % key_step) keys.push_back(ObjectKey{start + flight, last, 1});
	keys.push_back(ObjectKey{start + flight + 1, last, hidden_scale});
	if(start + flight + 1 < scene_frames) keys.push_back(ObjectKey{scene_frames, last, hidden_scale});
	return keys;
}

}  // namespace

bool write_fly_greets(const char *path, const char *font_path)
{
	Scene3ds scene(scene_frames);

	MaterialDesc gold = {"03 - Default", {0.25f, 0.2f, 0.1f}, {0.9f, 0.75f, 0.45f}, {1, 1, 1},
		0.7f, 0.8f, "grtmetal.jpg", false, false};
	scene.add_material(gold);

	for(int i = 0; i < group_count; i++) {
		TextMesh text;
		if(!make_text_mesh(font_path, groups[i], letter_height, letter_depth, &text)) {
			fprintf(stderr, "%s: could not build the lettering of \"%s\"\n", path, groups[i]);
			return false;
		}
		int start = first_frame + spacing * i;
		Flight f;
		// Head on to where the gaze will be while the name is largest and
		// still whole on screen.
		f.dir = gaze(start + flight * 3 / 5);
		f.right = normalized(cross(Vec3(0, 1, 0), f.dir));
		f.up = cross(f.dir, f.right);
		f.side = i % 2 ? -1 : 1;
		f.lift = (i / 2) % 2 ? -1 : 1;
		f.width = text.width;

		// Face the viewer: the slab's front looks back along the flight.
		mesh_transform(&text.caps, f.right, f.up, f.dir, Vec3());
		mesh_transform(&text.sides, f.right, f.up, f.dir, Vec3());

		std::vector<ObjectKey> keys = flight_keys(f, start);
		// Faces and walls are separate objects so that the loader's normal
		// welding keeps the letters' edges sharp.
		char name[16];
		snprintf(name, sizeof name, "greet%02d", i + 1);
		scene.add_object(name, text.caps, gold.name, keys);
		snprintf(name, sizeof name, "greet%02ds", i + 1);
		scene.add_object(name, text.sides, gold.name, keys);
	}

	std::vector<ObjectKey> keys;
	for(int f = 0; f <= scene_frames; f += key_step) {
		keys.push_back(ObjectKey{f, gaze(f) * gaze_dist, 1});
	}
	scene.add_object("Sphere01", make_sphere(3, 12, 8), 0, keys);

	scene.add_light("Omni01", Vec3(200, 400, -300), Rgb{1, 1, 1}, 1.0f);
	scene.add_light("Omni02", Vec3(-300, -200, 400), Rgb{0.4f, 0.6f, 0.9f}, 0.7f);
	scene.add_camera("Camera01", Vec3(0, 0, 0), gaze(0) * gaze_dist, 60);
	return scene.save(path);
}
