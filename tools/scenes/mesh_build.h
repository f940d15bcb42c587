// Small triangle meshes for the show's scene files, built in the engine's
// y-up frame (x right, y up, z away from a viewer at the origin). A face is
// wound so that (b - a) x (c - a) points out of the surface; the 3DS writer
// converts both the axes and the winding.
#ifndef TOOLS_SCENES_MESH_BUILD_H_
#define TOOLS_SCENES_MESH_BUILD_H_

#include <math.h>

#include <vector>

struct Vec3 {
	float x, y, z;

	Vec3() : x(0), y(0), z(0) {}
	Vec3(float x, float y, float z) : x(x), y(y), z(z) {}
};

inline Vec3 operator+(const Vec3 &a, const Vec3 &b) { return Vec3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vec3 operator-(const Vec3 &a, const Vec3 &b) { return Vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vec3 operator*(const Vec3 &a, float s) { return Vec3(a.x * s, a.y * s, a.z * s); }
inline float dot(const Vec3 &a, const Vec3 &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(const Vec3 &a, const Vec3 &b)
{
	return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float length(const Vec3 &a) { return sqrtf(dot(a, a)); }
// The zero vector stays zero.
inline Vec3 normalized(const Vec3 &a)
{
	float len = length(a);
	return len > 0 ? a * (1.0f / len) : a;
}

struct Vec2 {
	float x, y;

	Vec2() : x(0), y(0) {}
	Vec2(float x, float y) : x(x), y(y) {}
};

inline Vec2 operator+(const Vec2 &a, const Vec2 &b) { return Vec2(a.x + b.x, a.y + b.y); }
inline Vec2 operator-(const Vec2 &a, const Vec2 &b) { return Vec2(a.x - b.x, a.y - b.y); }
inline Vec2 operator*(const Vec2 &a, float s) { return Vec2(a.x * s, a.y * s); }
inline float length(const Vec2 &a) { return sqrtf(a.x * a.x + a.y * a.y); }

struct MeshFace {
	int v[3];
};

// Vertices, one texture coordinate per vertex, and triangles.
struct MeshData {
	std::vector<Vec3> verts;
	std::vector<Vec2> uvs;
	std::vector<MeshFace> faces;
};

// Appends a vertex and returns its index.
int mesh_add_vertex(MeshData *m, const Vec3 &p, const Vec2 &uv);

// Adds the triangle (a, b, c), swapping b and c when its normal would point
// against `outward`; a zero `outward` keeps the order as given.
void mesh_add_face(MeshData *m, int a, int b, int c, const Vec3 &outward = Vec3());

// Adds the quad a-b-c-d as two triangles facing `outward`.
void mesh_add_quad(MeshData *m, int a, int b, int c, int d, const Vec3 &outward);

// Appends src's vertices and faces to dst.
void mesh_append(MeshData *dst, const MeshData &src);

// Moves every vertex by `offset`.
void mesh_translate(MeshData *m, const Vec3 &offset);

// Maps every vertex p to origin + p.x * ax + p.y * ay + p.z * az.
void mesh_transform(MeshData *m, const Vec3 &ax, const Vec3 &ay, const Vec3 &az, const Vec3 &origin);

// Moves every vertex below height `max_y` by a pseudo-random offset of up
// to `amount` on each axis. The offset depends only on the vertex position
// and the seed, so vertices that coincide stay together.
void mesh_jitter(MeshData *m, float amount, float max_y, unsigned seed);

// Axis-aligned box with its own four corners (and texture square) per side.
MeshData make_box(const Vec3 &lo, const Vec3 &hi);

// UV sphere about the origin; u runs around y, v from the south pole up.
MeshData make_sphere(float radius, int slices, int stacks);

// Flat horizontal square of side `size` at height y, facing up, split into
// div x div cells; the texture repeats `repeat` times across it.
MeshData make_ground(float size, float y, int div, float repeat);

// Regular n-gon disc at height y facing up, split into `rings` rings; the
// texture is projected from above with one repeat per `tex_size` units.
MeshData make_disc(int sides, float radius, float y, int rings, float tex_size);

// Side wall of a frustum about the y axis from (y0, r0) to (y1, r1), facing
// outwards (inwards when `inside`); u runs around it `u_repeat` times.
MeshData make_frustum_wall(int sides, float y0, float r0, float y1, float r1, bool inside, float u_repeat);

// Flat strip of the given width along a path in the xy plane at depth z,
// facing -z. u runs from 0 to 1 along the path by arc length, v across it.
MeshData make_ribbon(const std::vector<Vec2> &path, float width, float z);

#endif  // TOOLS_SCENES_MESH_BUILD_H_
