// Six floating rock platforms in a ring around and below the viewer, over a
// wide ground. A small floating rock in front carries the fire bowl;
// "Sphere01" hops from platform to platform, rising high in front of the
// fire once per round, and the camera at the origin follows it. The paved
// tops use "01 - Default", which the part shades with its GPU program.
#include "scenes.h"

#include <math.h>
#include <stdio.h>

#include "curve_write.h"
#include "scene_3ds.h"

namespace {

const float pi = 3.14159265f;
const int tour_frames = 1080;  // 36 seconds, one full turn
const int key_step = 3;

const float ring_radius = 170;
const float plat_radius = 48;
const float plat_thickness = 10;
const float ground_y = -160;
// Heights of the platforms' tops, at 30 + 60 * i degrees around the ring
// (0 degrees is straight ahead, +z): below the viewer, so the tops show.
const float plat_top[6] = {-30, -48, -25, -42, -20, -38};

// Where the fire burns: the part places its fire emitter here, and the
// flames of the braziers are spawned at offsets from it (fire_sites).
const Vec3 fire_pos(0, 35, 71);
// The braziers: how far out from the ring's centre, and how high their
// pillars stand on the platform tops.
const float brazier_radius = 200;
const float pillar_height = 10;
// From the foot of a bowl to the base of its flames.
const float flame_base = 12;

Vec3 ring_point(float angle, float radius, float y)
{
	return Vec3(radius * sinf(angle), y, radius * cosf(angle));
}

float plat_angle(int i)
{
	return (30 + 60 * i) * pi / 180;
}

// Platform-top height along the ring, a closed Catmull-Rom curve through
// the six platforms.
float ring_height(float angle)
{
	float pos = angle / (pi / 3) - 0.5f;  // platform index, fractional
	pos = fmodf(pos, 6);
	if(pos < 0) pos += 6;
	int i = (int)pos;
	float t = pos - i;
	float p0 = plat_top[(i + 5) % 6], p1 = plat_top[i], p2 = plat_top[(i + 1) % 6], p3 = plat_top[(i + 2) % 6];
	return 0.5f * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t
		+ (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
}

// The sphere's tour: once around the ring, slowing over each platform and
// arcing up between them; the arc straight ahead climbs high enough for the
// gaze to pass the fire.
Vec3 tour_point(int frame)
{
	float tau = (float)frame / tour_frames;
	float angle = 2 * pi * tau + 0.1167f * sinf(12 * pi * tau);
	float c = cosf(3 * angle);
	float ahead = powf(cosf(angle * 0.5f), 8);
	float y = ring_height(angle) + 12 + (30 + 60 * ahead) * c * c;
	return ring_point(angle, ring_radius, y);
}

// Where the foot of brazier i's bowl stands.
Vec3 brazier_foot(int i)
{
	return ring_point(plat_angle(i), brazier_radius, plat_top[i] + pillar_height);
}

void add_platforms(Scene3ds *scene)
{
	for(int i = 0; i < 6; i++) {
		char name[16];
		float a = plat_angle(i);
		Vec3 centre = ring_point(a, ring_radius, plat_top[i]);

		snprintf(name, sizeof name, "plat%d", i + 1);
		MeshData top = make_disc(6, plat_radius, 0, 4, 64);
		scene->add_object(name, top, "01 - Default", std::vector<ObjectKey>(), centre);

		// Rim and the rocky cone that hangs below, in one rock object.
		snprintf(name, sizeof name, "rock%d", i + 1);
		MeshData rock = make_frustum_wall(6, 0, plat_radius, -plat_thickness, plat_radius * 0.9f, false, 3);
		mesh_append(&rock, make_frustum_wall(6, -plat_thickness, plat_radius * 0.9f, -plat_thickness - 22, plat_radius * 0.55f, false, 3));
		mesh_append(&rock, make_frustum_wall(6, -plat_thickness - 22, plat_radius * 0.55f, -plat_thickness - 48 - (6 * i) % 13, 0, false, 2));
		// Rough the rock up below the rim, which must stay on the top's edge.
		mesh_jitter(&rock, 3.5f, -1, 100 + i);
		scene->add_object(name, rock, "rock", std::vector<ObjectKey>(), centre);

		// Two standing stones at opposite corners of the platform's hexagon,
		// and the pillar the brazier stands on, in one object: a software
		// renderer pays for each draw about as much as for a hundred small
		// triangles.
		MeshData columns;
		for(int k = 0; k < 2; k++) {
			float corner = (k * 3 + i % 3) * pi / 3;
			float h = 26 + 8 * ((i + k) % 3);
			MeshData stone = make_frustum_wall(4, 0, 4.5f, h, 2.5f, false, 1);
			mesh_append(&stone, make_frustum_wall(4, h, 2.5f, h + 5, 0, false, 1));
			mesh_translate(&stone, Vec3(sinf(corner), 0, cosf(corner)) * (plat_radius * 0.72f));
			mesh_append(&columns, stone);
		}
		Vec3 foot = brazier_foot(i);
		MeshData pillar = make_frustum_wall(6, 0, 4, pillar_height, 3, false, 1);
		mesh_translate(&pillar, Vec3(foot.x, plat_top[i], foot.z) - centre);
		mesh_append(&columns, pillar);
		snprintf(name, sizeof name, "columns%d", i + 1);
		scene->add_object(name, columns, "column", std::vector<ObjectKey>(), centre);
	}
}

// The bowl: an open cup on a short foot whose lip sits just below the
// flames.
MeshData make_bowl()
{
	MeshData bowl = make_frustum_wall(12, 0, 5, 2, 3.5f, false, 2);
	mesh_append(&bowl, make_frustum_wall(12, 2, 3.5f, 5, 10, false, 2));
	mesh_append(&bowl, make_frustum_wall(12, 5, 10, 11, 12, false, 2));
	mesh_append(&bowl, make_frustum_wall(12, 11, 11, 11, 12, false, 2));  // the lip
	mesh_append(&bowl, make_frustum_wall(12, 5, 9, 11, 11, true, 2));
	return bowl;
}

void add_braziers(Scene3ds *scene)
{
	for(int i = 0; i < 6; i++) {
		char name[16];
		Vec3 foot = brazier_foot(i);
		snprintf(name, sizeof name, "brazier%d", i + 1);
		scene->add_object(name, make_bowl(), "bronze", std::vector<ObjectKey>(), foot);
		snprintf(name, sizeof name, "coals%d", i + 1);
		scene->add_object(name, make_disc(12, 9.6f, 0, 2, 16), "embers", std::vector<ObjectKey>(), foot + Vec3(0, 8, 0));
	}
}

void add_fire_rock(Scene3ds *scene)
{
	// A small floating rock under the bowl, like the platforms but rougher.
	float top = fire_pos.y - 12;
	MeshData rock = make_disc(8, 16, 0, 2, 32);
	mesh_append(&rock, make_frustum_wall(8, 0, 16, -6, 14, false, 2));
	mesh_append(&rock, make_frustum_wall(8, -6, 14, -16, 9, false, 2));
	mesh_append(&rock, make_frustum_wall(8, -16, 9, -38, 0, false, 1));
	mesh_jitter(&rock, 2.5f, -1, 200);
	scene->add_object("FireRock", rock, "rock", std::vector<ObjectKey>(), Vec3(fire_pos.x, top, fire_pos.z));

	// The bowl, filled with glowing embers.
	scene->add_object("Bowl", make_bowl(), "bronze", std::vector<ObjectKey>(), Vec3(fire_pos.x, top, fire_pos.z));
	MeshData embers = make_disc(12, 9.6f, 0, 2, 16);
	scene->add_object("Embers", embers, "embers", std::vector<ObjectKey>(), Vec3(fire_pos.x, top + 8, fire_pos.z));
}

}  // namespace

bool write_six_platforms(const char *path)
{
	Scene3ds scene(tour_frames);

	const MaterialDesc materials[] = {
		{"01 - Default", {0.2f, 0.2f, 0.2f}, {0.85f, 0.82f, 0.78f}, {0.9f, 0.9f, 0.9f}, 0.4f, 0.5f, "plattop.jpg", false, false},
		{"rock", {0.15f, 0.13f, 0.12f}, {0.7f, 0.62f, 0.55f}, {0.2f, 0.2f, 0.2f}, 0.1f, 0.2f, "rock.jpg", false, false},
		{"ground", {0.15f, 0.13f, 0.1f}, {0.8f, 0.75f, 0.65f}, {0.1f, 0.1f, 0.1f}, 0.05f, 0.1f, "ground.jpg", false, false},
		{"column", {0.2f, 0.2f, 0.18f}, {0.9f, 0.88f, 0.82f}, {0.5f, 0.5f, 0.5f}, 0.3f, 0.4f, "column.jpg", false, false},
		{"bronze", {0.2f, 0.15f, 0.1f}, {0.8f, 0.6f, 0.35f}, {1.0f, 0.85f, 0.6f}, 0.6f, 0.8f, "bronze.jpg", false, true},
		{"embers", {0.4f, 0.15f, 0.05f}, {1.0f, 0.45f, 0.1f}, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0, true, false}
	};
	for(const MaterialDesc &m : materials) scene.add_material(m);

	scene.add_object("Ground", make_ground(20000, 0, 32, 100), "ground", std::vector<ObjectKey>(), Vec3(0, ground_y, 0));
	add_platforms(&scene);
	add_fire_rock(&scene);
	add_braziers(&scene);

	std::vector<ObjectKey> keys;
	for(int f = 0; f <= tour_frames; f += key_step) {
		keys.push_back(ObjectKey{f, tour_point(f % tour_frames), 1});
	}
	scene.add_object("Sphere01", make_sphere(4, 16, 10), 0, keys);

	scene.add_light("Omni01", Vec3(400, 600, -300), Rgb{1.0f, 0.95f, 0.85f}, 1.0f);
	scene.add_light("Omni02", Vec3(fire_pos.x, fire_pos.y + 20, fire_pos.z), Rgb{1.0f, 0.55f, 0.2f}, 0.6f);
	scene.add_light("Omni03", Vec3(-500, 200, 500), Rgb{0.35f, 0.4f, 0.6f}, 0.8f);

	scene.add_camera("Camera01", Vec3(0, 0, 0), tour_point(0), 60);
	return scene.save(path);
}

// The flames' spawn places as offsets from the emitter: a B-spline that
// rests on each fire in turn (runs of equal points, where it stands still)
// and moves between them straight down, under the ground and up again, so
// that the few flames born on the way are mostly out of sight. The main
// bowl gets twice the share of the flames of each brazier.
bool write_fire_sites(const char *path)
{
	const int run = 150;  // points per rest; each move takes 3 segments
	const float deep = ground_y - 250 - fire_pos.y;
	std::vector<CurvePoint> pts;
	auto rest = [&](const Vec3 &p, int count) {
		for(int k = 0; k < count; k++) pts.push_back(CurvePoint{p.x, p.y, p.z});
	};
	auto site = [&](const Vec3 &foot) {
		return foot + Vec3(0, flame_base, 0) - fire_pos;
	};
	Vec3 last(0, 0, 0);
	rest(last, 2 * run);
	for(int i = 0; i < 6; i++) {
		Vec3 s = site(brazier_foot(i));
		rest(Vec3(last.x, deep, last.z), 4);
		rest(Vec3(s.x, deep, s.z), 4);
		rest(s, run);
		last = s;
	}
	return write_curve_file(path, "fire_sites", "bspline", pts);
}
