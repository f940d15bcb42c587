// The mesh records: vertices, texture coordinates, triangles, quads and
// edges. All are plain values copied byte-wise. The vertex layout is a
// contract with the draw functions, which hand OpenGL a stride of 76 bytes
// and the fixed offsets below.
#ifndef QUELMAR_GEOM_TYPES_H_
#define QUELMAR_GEOM_TYPES_H_

#include <stddef.h>
#include <stdint.h>

#include <ostream>

#include "gfx/color.h"
#include "math/vector.h"

struct TexCoord {
	float u, v, w;

	TexCoord(float u = 0.0f, float v = 0.0f, float w = 0.0f) : u(u), v(v), w(w) {}
};

struct Vertex {
	Vector3 pos;        // offset 0
	Vector3 normal;     // offset 12
	Vector3 tangent;    // offset 24
	Color color;        // offset 36, white by default
	TexCoord tex[2];    // offsets 52 and 64

	Vertex() : color(1.0f, 1.0f, 1.0f, 1.0f) {}
	// Normal (0, 1, 0), zero tangent, both coordinate sets (u, v, 0).
	Vertex(const Vector3 &pos, float u = 0.0f, float v = 0.0f,
			const Color &color = Color(1.0f, 1.0f, 1.0f, 1.0f))
		: pos(pos), normal(0.0f, 1.0f, 0.0f), color(color)
	{
		tex[0] = tex[1] = TexCoord(u, v, 0.0f);
	}
};

// The byte layout that the draw functions hand to OpenGL.
const int VERTEX_STRIDE = 76;
const int VERTEX_POS_OFFSET = 0;
const int VERTEX_NORMAL_OFFSET = 12;
const int VERTEX_TANGENT_OFFSET = 24;
const int VERTEX_COLOR_OFFSET = 36;
const int VERTEX_TEX_OFFSET = 52;   // set i at 52 + 12 i

static_assert(sizeof(Vertex) == VERTEX_STRIDE, "Vertex must be 76 bytes");
static_assert(offsetof(Vertex, pos) == VERTEX_POS_OFFSET, "Vertex::pos offset");
static_assert(offsetof(Vertex, normal) == VERTEX_NORMAL_OFFSET, "Vertex::normal offset");
static_assert(offsetof(Vertex, tangent) == VERTEX_TANGENT_OFFSET, "Vertex::tangent offset");
static_assert(offsetof(Vertex, color) == VERTEX_COLOR_OFFSET, "Vertex::color offset");
static_assert(offsetof(Vertex, tex) == VERTEX_TEX_OFFSET, "Vertex::tex offset");
static_assert(sizeof(TexCoord) == 12, "TexCoord must be three packed floats");

struct Triangle {
	uint32_t v[3];            // vertex indices
	Vector3 normal;
	Vector3 tangent;
	uint32_t smoothing_group; // as stored by the 3DS loader

	Triangle(uint32_t a = 0, uint32_t b = 0, uint32_t c = 0) : smoothing_group(0)
	{
		v[0] = a;
		v[1] = b;
		v[2] = c;
	}

	// (P1 − P0) × (P2 − P0); a degenerate triangle keeps a zero normal
	// even when asked to normalise.
	void calculate_normal(const Vertex *verts, bool normalize);
	// The direction of increasing u (texture set 0) in the triangle's
	// plane; zero when u is constant over the triangle.
	void calculate_tangent(const Vertex *verts, bool normalize);
};

struct Quad {
	uint32_t v[4];   // vertex indices
	Vector3 normal;

	Quad() { v[0] = v[1] = v[2] = v[3] = 0; }

	// The normal of its first three corners, as Triangle's.
	void calculate_normal(const Vertex *verts, bool normalize);
};

// Marks the missing triangle on an open side of an edge.
const uint32_t NO_FACE = 0xFFFFFFFF;

struct Edge {
	uint32_t vertices[2];   // vertex indices
	uint32_t adjfaces[2];   // triangle indices, NO_FACE where none

	Edge()
	{
		vertices[0] = vertices[1] = 0;
		adjfaces[0] = adjfaces[1] = NO_FACE;
	}
	Edge(uint32_t va, uint32_t vb, uint32_t fa, uint32_t fb)
	{
		vertices[0] = va;
		vertices[1] = vb;
		adjfaces[0] = fa;
		adjfaces[1] = fb;
	}
};

// point + d · distance, d the unit direction origin (when it is a
// direction) or point − origin (when it is a position). A zero direction
// gives non-finite coordinates.
Vector3 extrude(const Vector3 &point, float distance, const Vector3 &origin,
		bool origin_is_direction);

// "[a, b, c]".
std::ostream &operator<<(std::ostream &out, const Triangle &tri);
// "v(a, b) t(f, g)".
std::ostream &operator<<(std::ostream &out, const Edge &edge);

#endif  // QUELMAR_GEOM_TYPES_H_
