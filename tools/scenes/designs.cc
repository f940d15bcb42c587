// Line-art designs for the credits background: thin ribbons in the xy
// plane facing a viewer on -z. Each stroke's u runs from 0 to 1 along it,
// so a shader can draw the design progressively.
#include "scenes.h"

#include <math.h>

#include "scene_3ds.h"

namespace {

const float pi = 3.14159265f;
const float stroke_width = 0.7f;

typedef std::vector<Vec2> Path;

// How far a smooth stroke may stray from the curve it follows: a twentieth
// of its width, a fraction of a pixel however near the credits bring it.
const float path_tolerance = 0.05f * stroke_width;

float distance_from_chord(const Vec2 &p, const Vec2 &a, const Vec2 &b)
{
	Vec2 ab = b - a, ap = p - a;
	float len = length(ab);
	if(len <= 0) return length(ap);
	return fabsf(ab.x * ap.y - ab.y * ap.x) / len;
}

// The points of a finely sampled smooth path that are needed to draw it:
// each run of points that all lie within tolerance of the straight line
// between its ends becomes that line. Every triangle costs the credits
// time on a software rasterizer, and most of a gentle curve's are spent
// where it hardly bends. u still runs by length along what is left.
Path thinned(const Path &p, float tolerance)
{
	if(p.size() < 3) return p;
	Path out(1, p[0]);
	size_t from = 0;
	for(size_t to = 2; to < p.size(); to++) {
		bool straight = true;
		for(size_t k = from + 1; k < to && straight; k++) {
			straight = distance_from_chord(p[k], p[from], p[to]) <= tolerance;
		}
		if(!straight) {
			from = to - 1;
			out.push_back(p[from]);
		}
	}
	out.push_back(p.back());
	return out;
}

// Closed polygon through the corners. Each side is one long piece between
// two short ones at its ends, so that the ribbon keeps its full width along
// the side and turns only in the short pieces; u grows by length, evenly.
Path polygon(const std::vector<Vec2> &corners)
{
	const float turn = 1.0f / 16;  // of a side, at each end
	Path p;
	for(size_t i = 0; i < corners.size(); i++) {
		const Vec2 &a = corners[i], &b = corners[(i + 1) % corners.size()];
		p.push_back(a);
		p.push_back(a + (b - a) * turn);
		p.push_back(a + (b - a) * (1 - turn));
	}
	p.push_back(corners[0]);
	return p;
}

// Square-in-square: squares and diamonds nested by joining each one's edge
// midpoints, with a small square on each outer corner.
MeshData square_motif()
{
	MeshData m;
	float half = 18;
	for(int k = 0; k < 5; k++) {
		// Even steps are upright squares, odd ones diamonds through the
		// midpoints of the square around them.
		float r = k % 2 ? half : half * 1.41421356f;
		float turn = k % 2 ? 0 : pi / 4;
		std::vector<Vec2> corners;
		for(int c = 0; c < 4; c++) {
			float a = turn + c * pi / 2;
			corners.push_back(Vec2(cosf(a), sinf(a)) * r);
		}
		mesh_append(&m, make_ribbon(polygon(corners), stroke_width, 0));
		if(k % 2) half *= 0.5f;
	}
	for(int c = 0; c < 4; c++) {
		float a = pi / 4 + c * pi / 2;
		Vec2 centre = Vec2(cosf(a), sinf(a)) * (18 * 1.41421356f);
		std::vector<Vec2> corners;
		for(int k = 0; k < 4; k++) {
			float b = pi / 4 + k * pi / 2;
			corners.push_back(centre + Vec2(cosf(b), sinf(b)) * (3 * 1.41421356f));
		}
		mesh_append(&m, make_ribbon(polygon(corners), stroke_width, 0));
	}
	return m;
}

// A double spiral: two arms wound from the centre out, half a turn apart.
MeshData spiral()
{
	MeshData m;
	for(int arm = 0; arm < 2; arm++) {
		Path p;
		const int n = 240;
		for(int i = 0; i <= n; i++) {
			float t = (float)i / n;
			float a = arm * pi + t * 3.5f * 2 * pi;
			float r = 1.5f + 19 * t;
			p.push_back(Vec2(cosf(a), sinf(a)) * r);
		}
		mesh_append(&m, make_ribbon(thinned(p, path_tolerance), stroke_width, 0));
	}
	return m;
}

// A five-petalled flower: the petal outline, an inner ring and the veins.
MeshData flower()
{
	MeshData m;
	const int n = 300;
	Path petals, ring;
	for(int i = 0; i <= n; i++) {
		float a = 2 * pi * i / n;
		float r = 6 + 15 * powf(fabsf(cosf(2.5f * a)), 0.8f);
		petals.push_back(Vec2(cosf(a), sinf(a)) * r);
		ring.push_back(Vec2(cosf(-a), sinf(-a)) * 4.0f);
	}
	petals.back() = petals.front();
	ring.back() = ring.front();
	mesh_append(&m, make_ribbon(thinned(petals, path_tolerance), stroke_width, 0));
	mesh_append(&m, make_ribbon(thinned(ring, path_tolerance), stroke_width, 0));
	for(int k = 0; k < 5; k++) {
		float a = 2 * pi * k / 5;
		Path vein;
		for(int i = 0; i <= 20; i++) {
			float t = (float)i / 20;
			float r = 4 + 13 * t;
			// A slight curl towards the tip.
			float b = a + 0.25f * t * t;
			vein.push_back(Vec2(cosf(b), sinf(b)) * r);
		}
		mesh_append(&m, make_ribbon(thinned(vein, path_tolerance), stroke_width, 0));
	}
	return m;
}

}  // namespace

bool write_designs(const char *path)
{
	Scene3ds scene(100);
	MaterialDesc line = {"design", {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, 0, 0, 0, false, true};
	scene.add_material(line);
	scene.add_object("des_sq", square_motif(), line.name, std::vector<ObjectKey>());
	scene.add_object("des_sp", spiral(), line.name, std::vector<ObjectKey>());
	scene.add_object("des_fl", flower(), line.name, std::vector<ObjectKey>());
	return scene.save(path);
}
