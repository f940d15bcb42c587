/*
 * Builds and edits MeshData triangle lists. Each make_ function adds vertices with
 * mesh_add_vertex, which returns the new index, then adds triangles through mesh_add_face or
 * mesh_add_quad, which turn each one to face an outward hint. verts and uvs grow together, so one
 * index names both a position and its texture coordinate, and mesh_append keeps this by shifting
 * the copied face indices. The translate, transform and jitter helpers move vertices only and
 * leave faces and uvs as they are.
 */
#include "mesh_build.h"

namespace {

const float two_pi = 6.2831853f;

}  // namespace

int mesh_add_vertex(MeshData *m, const Vec3 &p, const Vec2 &uv)
{
	m->verts.push_back(p);
	m->uvs.push_back(uv);
	return (int)m->verts.size() - 1;
}

void mesh_add_face(MeshData *m, int a, int b, int c, const Vec3 &outward)
{
	const Vec3 &pa = m->verts[a];
	Vec3 n = cross(m->verts[b] - pa, m->verts[c] - pa);
	MeshFace f;
	f.v[0] = a;
	// A negative dot product means the corners as given would face inward, so b and c swap; a zero
	// or edge-on outward gives exactly 0 and keeps the given order.
	if(dot(n, outward) < 0) {
		f.v[1] = c;
		f.v[2] = b;
	} else {
		f.v[1] = b;
		f.v[2] = c;
	}
	m->faces.push_back(f);
}

void mesh_add_quad(MeshData *m, int a, int b, int c, int d, const Vec3 &outward)
{
	// The quad splits along the diagonal a-c, and each half is turned on its own, so a slightly
	// bent quad still has both triangles facing outward.
	mesh_add_face(m, a, b, c, outward);
	mesh_add_face(m, a, c, d, outward);
}

void mesh_append(MeshData *dst, const MeshData &src)
{
	// base is dst's vertex count before the copy; for example, with 8 vertices already in dst, a
	// src face {0, 1, 2} becomes {8, 9, 10}.
	int base = (int)dst->verts.size();
	dst->verts.insert(dst->verts.end(), src.verts.begin(), src.verts.end());
	dst->uvs.insert(dst->uvs.end(), src.uvs.begin(), src.uvs.end());
	for(MeshFace f : src.faces) {
		for(int i = 0; i < 3; i++) f.v[i] += base;
		dst->faces.push_back(f);
	}
}

void mesh_translate(MeshData *m, const Vec3 &offset)
{
	for(Vec3 &v : m->verts) v = v + offset;
}

void mesh_transform(MeshData *m, const Vec3 &ax, const Vec3 &ay, const Vec3 &az, const Vec3 &origin)
{
	for(Vec3 &v : m->verts) {
		v = origin + ax * v.x + ay * v.y + az * v.z;
	}
}

void mesh_jitter(MeshData *m, float amount, float max_y, unsigned seed)
{
	for(Vec3 &v : m->verts) {
		// Vertices at exactly max_y or higher are left in place.
		if(v.y >= max_y) continue;
		// Hash the position, rounded to a hundredth, into three offsets.
		unsigned h = seed * 2654435761u;
		int coords[3] = {(int)lroundf(v.x * 100), (int)lroundf(v.y * 100), (int)lroundf(v.z * 100)};
		float off[3];
		for(int i = 0; i < 3; i++) {
			h ^= (unsigned)coords[i] + 0x9e3779b9u + (h << 6) + (h >> 2);
			unsigned x = h;
			x ^= x >> 16;
			x *= 0x7feb352du;
			x ^= x >> 15;
			x *= 0x846ca68bu;
			x ^= x >> 16;
			// The low 16 bits map 0 to -amount and 65535 to +amount, so each offset lies in
			// [-amount, amount].
			off[i] = ((x & 0xffff) / 65535.0f * 2 - 1) * amount;
		}
		v = v + Vec3(off[0], off[1], off[2]);
	}
}

MeshData make_box(const Vec3 &lo, const Vec3 &hi)
{
	MeshData m;
	Vec3 c[8];
	for(int i = 0; i < 8; i++) {
		// Bit 0 of i picks x, bit 1 picks y and bit 2 picks z; corner 3, for instance, is (hi.x,
		// hi.y, lo.z).
		c[i] = Vec3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
	}
	// Corner indices of each side in order around it, and its normal.
	static const int sides[6][4] = {
		{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}
	};
	static const float normals[6][3] = {
		{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}
	};
	static const float corner_uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
	// Each side adds four vertices of its own, so the box has 24 vertices and 12 triangles.
	for(int s = 0; s < 6; s++) {
		int idx[4];
		for(int k = 0; k < 4; k++) {
			idx[k] = mesh_add_vertex(&m, c[sides[s][k]], Vec2(corner_uv[k][0], corner_uv[k][1]));
		}
		Vec3 n(normals[s][0], normals[s][1], normals[s][2]);
		mesh_add_quad(&m, idx[0], idx[1], idx[2], idx[3], n);
	}
	return m;
}

MeshData make_sphere(float radius, int slices, int stacks)
{
	MeshData m;
	for(int j = 0; j <= stacks; j++) {
		float v = (float)j / stacks;
		// phi runs from -pi/2 at the south pole row (j = 0) to +pi/2 at the north pole row (j =
		// stacks).
		float phi = (v - 0.5f) * two_pi * 0.5f;
		for(int i = 0; i <= slices; i++) {
			float u = (float)i / slices;
			float theta = u * two_pi;
			Vec3 p(cosf(phi) * sinf(theta), sinf(phi), cosf(phi) * cosf(theta));
			mesh_add_vertex(&m, p * radius, Vec2(u, v));
		}
	}
	// A row holds slices + 1 vertices because the last column repeats the first one's positions
	// with u = 1 instead of 0, so the texture does not wrap back across the seam.
	int row = slices + 1;
	for(int j = 0; j < stacks; j++) {
		for(int i = 0; i < slices; i++) {
			int a = j * row + i, b = a + 1, c = a + row + 1, d = a + row;
			// The sphere is centred on the origin, so the sum of the cell's corners points away
			// from it.
			Vec3 out = m.verts[a] + m.verts[b] + m.verts[c] + m.verts[d];
			// The pole rows are degenerate quads: keep only their real triangle.
			if(j > 0) mesh_add_face(&m, a, b, c, out);
			if(j < stacks - 1) mesh_add_face(&m, a, c, d, out);
		}
	}
	return m;
}

MeshData make_ground(float size, float y, int div, float repeat)
{
	MeshData m;
	for(int j = 0; j <= div; j++) {
		for(int i = 0; i <= div; i++) {
			float s = (float)i / div, t = (float)j / div;
			Vec3 p((s - 0.5f) * size, y, (t - 0.5f) * size);
			mesh_add_vertex(&m, p, Vec2(s * repeat, t * repeat));
		}
	}
	int row = div + 1;
	for(int j = 0; j < div; j++) {
		for(int i = 0; i < div; i++) {
			// With div = 2 there are 3 vertices a row, and cell (1, 1) starts at a = 4 with
			// corners 4, 5, 8, 7.
			int a = j * row + i;
			mesh_add_quad(&m, a, a + 1, a + row + 1, a + row, Vec3(0, 1, 0));
		}
	}
	return m;
}

MeshData make_disc(int sides, float radius, float y, int rings, float tex_size)
{
	MeshData m;
	// Ring 0 is the single centre vertex; ring k has `sides * k` vertices so
	// that the triangles stay about the same size towards the rim.
	std::vector<int> prev(1, mesh_add_vertex(&m, Vec3(0, y, 0), Vec2(0.5f, 0.5f)));
	for(int k = 1; k <= rings; k++) {
		std::vector<int> cur;
		int count = sides * k;
		for(int i = 0; i < count; i++) {
			// Points along the polygon's edges, so the rim is the exact n-gon.
			float pos = (float)i / k;
			int edge = (int)pos;
			float f = pos - edge;
			float a0 = two_pi * edge / sides, a1 = two_pi * (edge + 1) / sides;
			float r = radius * k / rings;
			float x = r * ((1 - f) * sinf(a0) + f * sinf(a1));
			float z = r * ((1 - f) * cosf(a0) + f * cosf(a1));
			// The uv projection maps x and z from -tex_size/2..tex_size/2 onto 0..1.
			cur.push_back(mesh_add_vertex(&m, Vec3(x, y, z), Vec2(x / tex_size + 0.5f, z / tex_size + 0.5f)));
		}
		Vec3 up(0, 1, 0);
		if(k == 1) {
			for(int i = 0; i < count; i++) {
				mesh_add_face(&m, prev[0], cur[i], cur[(i + 1) % count], up);
			}
		} else {
			// Walk both rings together, always advancing the one that lags.
			int pc = (int)prev.size();
			int i = 0, j = 0;
			// The walk ends only when both rings have gone fully round, giving count + pc
			// triangles; the modulo indices close the ring at its seam.
			while(i < count || j < pc) {
				float ai = (float)i / count, aj = (float)j / pc;
				// On equal angles the outer ring advances first.
				if(j >= pc || (i < count && ai <= aj)) {
					mesh_add_face(&m, cur[i % count], cur[(i + 1) % count], prev[j % pc], up);
					i++;
				} else {
					mesh_add_face(&m, prev[j % pc], cur[i % count], prev[(j + 1) % pc], up);
					j++;
				}
			}
		}
		prev = cur;
	}
	return m;
}

MeshData make_frustum_wall(int sides, float y0, float r0, float y1, float r1, bool inside, float u_repeat)
{
	MeshData m;
	float h = fabsf(y1 - y0);
	float slant = sqrtf(h * h + (r1 - r0) * (r1 - r0));
	// v keeps the texture about square: one repeat around covers this much.
	float repeat_len = two_pi * (r0 > r1 ? r0 : r1) / u_repeat;
	for(int i = 0; i <= sides; i++) {
		float u = (float)i / sides;
		float a = u * two_pi;
		Vec3 dir(sinf(a), 0, cosf(a));
		// Vertices alternate: 2i sits on the (y0, r0) rim and 2i + 1 on the (y1, r1) rim, with
		// sides + 1 columns so the seam column is repeated at u = u_repeat.
		mesh_add_vertex(&m, Vec3(dir.x * r0, y0, dir.z * r0), Vec2(u * u_repeat, 0));
		mesh_add_vertex(&m, Vec3(dir.x * r1, y1, dir.z * r1), Vec2(u * u_repeat, slant / repeat_len));
	}
	for(int i = 0; i < sides; i++) {
		int a = 2 * i;
		float amid = (i + 0.5f) * two_pi / sides;
		// Radial direction plus the slope's vertical part, so the test also
		// holds for flat-ish cones.
		Vec3 out(sinf(amid) * h, (r0 - r1) * (y1 > y0 ? 1 : -1), cosf(amid) * h);
		if(inside) out = out * -1;
		// A zero radius collapses that rim to a point on the axis, so the quad loses a corner and
		// only its real triangle is kept.
		if(r1 == 0) {
			mesh_add_face(&m, a, a + 2, a + 1, out);
		} else if(r0 == 0) {
			mesh_add_face(&m, a + 1, a + 2, a + 3, out);
		} else {
			mesh_add_quad(&m, a, a + 2, a + 3, a + 1, out);
		}
	}
	return m;
}

MeshData make_ribbon(const std::vector<Vec2> &path, float width, float z)
{
	MeshData m;
	size_t n = path.size();
	// A path with fewer than two points gives an empty mesh.
	if(n < 2) return m;
	std::vector<float> dist(n, 0);
	for(size_t i = 1; i < n; i++) dist[i] = dist[i - 1] + length(path[i] - path[i - 1]);
	// A path of zero length uses 1 here, so every u comes out 0 instead of dividing by zero.
	float total = dist[n - 1] > 0 ? dist[n - 1] : 1;
	// A path counts as closed when its last point lies within 1e-4 of its first.
	bool closed = length(path[n - 1] - path[0]) < 1e-4f;
	float half = width * 0.5f;
	for(size_t i = 0; i < n; i++) {
		// Side direction from the neighbouring points; a closed path uses the
		// points across its seam so that the two ends meet cleanly.
		Vec2 prev = i > 0 ? path[i - 1] : (closed ? path[n - 2] : path[i]);
		Vec2 next = i + 1 < n ? path[i + 1] : (closed ? path[1] : path[i]);
		Vec2 t = next - prev;
		float len = length(t);
		// side is the tangent turned a quarter turn counter-clockwise; a zero tangent falls back
		// to (0, 1).
		Vec2 side = len > 0 ? Vec2(-t.y / len, t.x / len) : Vec2(0, 1);
		float u = dist[i] / total;
		Vec2 l = path[i] + side * half, r = path[i] - side * half;
		// Vertex 2i is on the side offset (v = 0) and 2i + 1 on the opposite edge (v = 1).
		mesh_add_vertex(&m, Vec3(l.x, l.y, z), Vec2(u, 0));
		mesh_add_vertex(&m, Vec3(r.x, r.y, z), Vec2(u, 1));
	}
	Vec3 toward_viewer(0, 0, -1);
	for(size_t i = 0; i + 1 < n; i++) {
		int a = 2 * (int)i;
		mesh_add_quad(&m, a, a + 2, a + 3, a + 1, toward_viewer);
	}
	return m;
}
