// Mesh analysis: face normals and tangents, smooth vertex normals with and
// without welding, the index graph, the edge list, contour edges and shadow
// volumes. Every result is stored in the mesh behind its validity flag.
//
// A triangle naming a vertex past the end of the vertex array is left out of
// every sum and list here (its own normal and tangent become zero), so a
// corrupt mesh cannot make the analysis read outside its arrays.
#include "quelmar/mesh_analysis.h"

#include <math.h>

#include <algorithm>
#include <vector>

#include "math/constants.h"
#include "quelmar/trimesh.h"

namespace {

const uint32_t NO_LINK = 0xFFFFFFFF;

// How far the shadow volume's far rim lies from the contour.
const float SHADOW_EXTRUSION = 100000.0f;

// A sum that cancels out (or a degenerate triangle) stays zero instead of
// turning into NaN.
Vector3 unit_or_zero(const Vector3 &v)
{
	float len = v.length();
	return len > 0.0f ? v * (1.0f / len) : Vector3();
}

bool corners_valid(const Triangle &tri, unsigned long vcount)
{
	return tri.v[0] < vcount && tri.v[1] < vcount && tri.v[2] < vcount;
}

// NaN sorts after every number, which keeps the order strict and weak.
inline bool coord_less(float a, float b)
{
	return a < b || (!isnan(a) && isnan(b));
}

// Position and index only: a fifth of the size of VertexOrder, which takes
// about a third off the sort in the welding path.
struct PosIndex {
	Vector3 pos;
	unsigned int index;
};

inline float coord(const VertexOrder &v, unsigned int axis) { return v.vertex.pos[axis]; }
inline float coord(const PosIndex &v, unsigned int axis) { return v.pos[axis]; }

// The grouping of process_vo_array for any record with a position.
template <class T>
void find_groups(T *arr, unsigned int count, unsigned int depth, unsigned int offset,
		std::vector<VertexGroup> *groups)
{
	if(depth >= 3 || count < 2) return;

	std::sort(arr, arr + count, [depth](const T &a, const T &b) {
		return coord_less(coord(a, depth), coord(b, depth));
	});

	unsigned int start = 0;
	while(start < count) {
		float first = coord(arr[start], depth);
		unsigned int end = start + 1;
		while(end < count && coord(arr[end], depth) - first < xsmall_number) {
			end++;
		}
		if(end - start >= 2) {
			if(depth < 2) {
				find_groups(arr + start, end - start, depth + 1, offset + start, groups);
			} else {
				groups->push_back(VertexGroup(offset + start, end - start));
			}
		}
		start = end;
	}
}

// Singly linked lists of records, one list per vertex, in flat arrays so
// that a frame's contour search allocates nothing once the arrays have
// grown to the mesh.
class VertexLists {
public:
	std::vector<Edge> items;

	void reset(unsigned long vcount)
	{
		head.assign(vcount, NO_LINK);
		tail.assign(vcount, NO_LINK);
		next.clear();
		items.clear();
	}

	uint32_t first(uint32_t list) const { return head[list]; }
	uint32_t after(uint32_t item) const { return next[item]; }

	void append(uint32_t list, const Edge &edge)
	{
		uint32_t item = (uint32_t)items.size();
		items.push_back(edge);
		next.push_back(NO_LINK);
		if(tail[list] == NO_LINK) {
			head[list] = item;
		} else {
			next[tail[list]] = item;
		}
		tail[list] = item;
	}

	// Unlinks item, whose predecessor in the list is prev (NO_LINK for the
	// head).
	void remove(uint32_t list, uint32_t item, uint32_t prev)
	{
		if(prev == NO_LINK) {
			head[list] = next[item];
		} else {
			next[prev] = next[item];
		}
		if(tail[list] == item) tail[list] = prev;
	}

	// Every list's records, list by list in vertex order.
	void gather(std::vector<Edge> *out) const
	{
		out->clear();
		for(size_t list = 0; list < head.size(); list++) {
			for(uint32_t i = head[list]; i != NO_LINK; i = next[i]) {
				out->push_back(items[i]);
			}
		}
	}

private:
	std::vector<uint32_t> head, tail, next;
};

}  // namespace

// ---- coincident-vertex grouping ----

bool vo_sort_crit_x(const VertexOrder &a, const VertexOrder &b) { return coord_less(a.vertex.pos.x, b.vertex.pos.x); }
bool vo_sort_crit_y(const VertexOrder &a, const VertexOrder &b) { return coord_less(a.vertex.pos.y, b.vertex.pos.y); }
bool vo_sort_crit_z(const VertexOrder &a, const VertexOrder &b) { return coord_less(a.vertex.pos.z, b.vertex.pos.z); }

bool vo_eq_crit_x(const VertexOrder &a, const VertexOrder &b) { return b.vertex.pos.x - a.vertex.pos.x < xsmall_number; }
bool vo_eq_crit_y(const VertexOrder &a, const VertexOrder &b) { return b.vertex.pos.y - a.vertex.pos.y < xsmall_number; }
bool vo_eq_crit_z(const VertexOrder &a, const VertexOrder &b) { return b.vertex.pos.z - a.vertex.pos.z < xsmall_number; }

const VertexOrderCmp vo_sort_crit[3] = {vo_sort_crit_x, vo_sort_crit_y, vo_sort_crit_z};
const VertexOrderCmp vo_eq_crit[3] = {vo_eq_crit_x, vo_eq_crit_y, vo_eq_crit_z};

std::vector<VertexGroup> process_vo_array(VertexOrder *arr, unsigned int count,
		unsigned int depth)
{
	std::vector<VertexGroup> groups;
	find_groups(arr, count, depth, 0, &groups);
	return groups;
}

// ---- faces ----

void Triangle::calculate_normal(const Vertex *verts, bool normalize)
{
	const Vector3 &p0 = verts[v[0]].pos;
	normal = cross_product(verts[v[1]].pos - p0, verts[v[2]].pos - p0);
	if(normalize) normal = unit_or_zero(normal);
}

void Quad::calculate_normal(const Vertex *verts, bool normalize)
{
	const Vector3 &p0 = verts[v[0]].pos;
	normal = cross_product(verts[v[1]].pos - p0, verts[v[2]].pos - p0);
	if(normalize) normal = unit_or_zero(normal);
}

void Triangle::calculate_tangent(const Vertex *verts, bool normalize)
{
	tangent = Vector3();

	// Corner c taken as the first keeps the cyclic order (c, c + 1, c + 2).
	// The construction needs a first corner whose u differs from both
	// others: with u0 = u2 it divides by zero, and with u0 = u1 the first
	// corner lies on the constant-u line and the tangent collapses. Trying
	// the corners in the order 0, 2, 1 rotates (P0, P1, P2) to (P2, P0, P1)
	// and then once more.
	static const int first_corner[3] = {0, 2, 1};
	int c = -1;
	for(int attempt = 0; attempt < 3; attempt++) {
		int k = first_corner[attempt];
		float u0 = verts[v[k]].tex[0].u;
		float u1 = verts[v[(k + 1) % 3]].tex[0].u;
		float u2 = verts[v[(k + 2) % 3]].tex[0].u;
		if(fabsf(u2 - u0) >= xsmall_number && fabsf(u1 - u0) >= xsmall_number) {
			c = k;
			break;
		}
	}
	if(c < 0) return;  // u constant over the triangle: no direction of increase

	const Vertex &c0 = verts[v[c]];
	const Vertex &c1 = verts[v[(c + 1) % 3]];
	const Vertex &c2 = verts[v[(c + 2) % 3]];
	const Vector3 &p0 = c0.pos, &p1 = c1.pos, &p2 = c2.pos;
	float u0 = c0.tex[0].u, u1 = c1.tex[0].u, u2 = c2.tex[0].u;

	// The point on P0P2 with P1's u: the line through it and P1 keeps u
	// constant.
	Vector3 x = p0 + (p2 - p0) * ((u1 - u0) / (u2 - u0));
	Vector3 along = x - p1;
	if(along.length_sq() <= 0.0f) return;  // degenerate triangle
	along.normalize();

	// The foot of the perpendicular from P0 onto that line.
	Vector3 foot = p1 - along * dot_product(along, p1 - p0);
	tangent = u1 > u0 ? foot - p0 : p0 - foot;
	if(normalize) tangent = unit_or_zero(tangent);
}

// ---- TriMesh ----

void TriMesh::calculate_triangle_normals(bool normalize)
{
	const Vertex *verts = varray.get_data();
	unsigned long vcount = varray.get_count();
	Triangle *tris = tarray.get_mod_data();
	unsigned long tcount = tarray.get_count();

	for(unsigned long i = 0; i < tcount; i++) {
		if(corners_valid(tris[i], vcount)) {
			tris[i].calculate_normal(verts, normalize);
		} else {
			tris[i].normal = Vector3();
		}
	}

	triangle_normals_valid = true;
	triangle_normals_normalized = normalize;
}

void TriMesh::calculate_normals_by_index()
{
	if(!triangle_normals_valid) calculate_triangle_normals(false);

	unsigned long vcount = varray.get_count();
	const Triangle *tris = tarray.get_data();
	unsigned long tcount = tarray.get_count();

	std::vector<Vector3> sum(vcount);
	for(unsigned long i = 0; i < tcount; i++) {
		if(!corners_valid(tris[i], vcount)) continue;
		for(int k = 0; k < 3; k++) {
			sum[tris[i].v[k]] += tris[i].normal;
		}
	}

	// A vertex used by no triangle has a zero sum and keeps a zero normal.
	Vertex *verts = varray.get_mod_data();
	for(unsigned long i = 0; i < vcount; i++) {
		verts[i].normal = unit_or_zero(sum[i]);
	}
}

void TriMesh::calculate_normals()
{
	if(!index_graph_valid) calculate_index_graph();
	if(!triangle_normals_valid) calculate_triangle_normals(false);

	unsigned long vcount = varray.get_count();
	const Triangle *tris = tarray.get_data();
	unsigned long tcount = tarray.get_count();
	const unsigned int *graph = igraph.get_data();

	// Summed per representative, so every vertex at one position collects
	// the faces of all of them.
	std::vector<Vector3> sum(vcount);
	for(unsigned long i = 0; i < tcount; i++) {
		if(!corners_valid(tris[i], vcount)) continue;
		for(int k = 0; k < 3; k++) {
			sum[graph[tris[i].v[k]]] += tris[i].normal;
		}
	}

	// A representative has the smallest index of its group, so it is done
	// before the others copy it.
	Vertex *verts = varray.get_mod_data();
	for(unsigned long i = 0; i < vcount; i++) {
		if(graph[i] == i) {
			verts[i].normal = unit_or_zero(sum[i]);
		} else {
			verts[i].normal = verts[graph[i]].normal;
		}
	}
}

void TriMesh::calculate_tangents()
{
	unsigned long vcount = varray.get_count();
	Triangle *tris = tarray.get_mod_data();
	unsigned long tcount = tarray.get_count();

	std::vector<Vector3> sum(vcount);
	const Vertex *cverts = varray.get_data();
	for(unsigned long i = 0; i < tcount; i++) {
		if(!corners_valid(tris[i], vcount)) {
			tris[i].tangent = Vector3();
			continue;
		}
		tris[i].calculate_tangent(cverts, false);
		for(int k = 0; k < 3; k++) {
			sum[tris[i].v[k]] += tris[i].tangent;
		}
	}

	Vertex *verts = varray.get_mod_data();
	for(unsigned long i = 0; i < vcount; i++) {
		verts[i].tangent = unit_or_zero(sum[i]);
	}
}

void TriMesh::calculate_index_graph()
{
	const Vertex *verts = varray.get_data();
	unsigned long vcount = varray.get_count();

	// One spare entry keeps the pointer non-null for an empty mesh, which
	// set_data would otherwise take as "leave unchanged".
	std::vector<unsigned int> graph(vcount + 1);
	std::vector<PosIndex> order(vcount);
	for(unsigned long i = 0; i < vcount; i++) {
		graph[i] = (unsigned int)i;
		order[i].pos = verts[i].pos;
		order[i].index = (unsigned int)i;
	}

	std::vector<VertexGroup> groups;
	find_groups(order.data(), (unsigned int)vcount, 0, 0, &groups);

	for(size_t g = 0; g < groups.size(); g++) {
		const PosIndex *member = &order[groups[g].first];
		unsigned int len = groups[g].second;
		unsigned int rep = member[0].index;
		for(unsigned int i = 1; i < len; i++) {
			rep = std::min(rep, member[i].index);
		}
		for(unsigned int i = 0; i < len; i++) {
			graph[member[i].index] = rep;
		}
	}

	igraph.set_data(graph.data(), vcount);
	index_graph_valid = true;
}

void TriMesh::calculate_edges()
{
	if(!index_graph_valid) calculate_index_graph();

	unsigned long vcount = varray.get_count();
	const Triangle *tris = tarray.get_data();
	unsigned long tcount = tarray.get_count();
	const unsigned int *graph = igraph.get_data();

	VertexLists lists;
	lists.reset(vcount);
	for(unsigned long j = 0; j < tcount; j++) {
		if(!corners_valid(tris[j], vcount)) continue;
		for(int k = 0; k < 3; k++) {
			uint32_t lo = graph[tris[j].v[k]];
			uint32_t hi = graph[tris[j].v[(k + 1) % 3]];
			if(lo > hi) std::swap(lo, hi);

			uint32_t found = NO_LINK;
			for(uint32_t i = lists.first(lo); i != NO_LINK; i = lists.after(i)) {
				if(lists.items[i].vertices[1] == hi) {
					found = i;
					break;
				}
			}
			if(found != NO_LINK) {
				lists.items[found].adjfaces[1] = (uint32_t)j;
			} else {
				lists.append(lo, Edge(lo, hi, (uint32_t)j, NO_FACE));
			}
		}
	}

	std::vector<Edge> edges;
	lists.gather(&edges);
	edges.push_back(Edge());  // keeps the pointer non-null when there are none
	earray.set_data(edges.data(), edges.size() - 1);
	edges_valid = true;
}

const std::vector<Edge> *TriMesh::get_contour_edges(const Vector3 &light, bool directional)
{
	// Reused between calls: the highlight and shadow passes ask every frame.
	static std::vector<Edge> cont_edges;
	static VertexLists pending;

	if(!triangle_normals_valid) calculate_triangle_normals(false);

	const Vertex *verts = varray.get_data();
	unsigned long vcount = varray.get_count();
	const Triangle *tris = tarray.get_data();
	unsigned long tcount = tarray.get_count();

	pending.reset(vcount);
	for(unsigned long j = 0; j < tcount; j++) {
		const Triangle &tri = tris[j];
		if(!corners_valid(tri, vcount)) continue;

		Vector3 dir = directional ? light : verts[tri.v[0]].pos - light;
		if(dot_product(dir, tri.normal) <= 0.0f) continue;  // lit side

		for(int k = 0; k < 3; k++) {
			uint32_t a = tri.v[k], b = tri.v[(k + 1) % 3];
			// A collapsed edge has no length and cannot outline anything.
			if(a == b) continue;

			// Pending b -> a is stored in b's list as (a, b).
			uint32_t prev = NO_LINK, found = NO_LINK;
			for(uint32_t i = pending.first(b); i != NO_LINK; prev = i, i = pending.after(i)) {
				if(pending.items[i].vertices[0] == a) {
					found = i;
					break;
				}
			}
			if(found != NO_LINK) {
				pending.remove(b, found, prev);  // between two shadowed faces
			} else {
				pending.append(a, Edge(b, a, NO_FACE, NO_FACE));
			}
		}
	}

	pending.gather(&cont_edges);
	return &cont_edges;
}

TriMesh *TriMesh::get_shadow_volume(const Vector3 &light, bool directional)
{
	const std::vector<Edge> *edges = get_contour_edges(light, directional);
	const Vertex *src = varray.get_data();
	unsigned long m = edges->size();

	// One spare element each keeps the pointers non-null when m is 0.
	std::vector<Vertex> verts(4 * m + 1);
	std::vector<Triangle> tris(2 * m + 1);
	for(unsigned long j = 0; j < m; j++) {
		verts[2 * j].pos = src[(*edges)[j].vertices[0]].pos;
		verts[2 * j + 1].pos = src[(*edges)[j].vertices[1]].pos;
	}

	unsigned long h = 2 * m;
	for(unsigned long i = 0; i < h; i++) {
		verts[h + i].pos = extrude(verts[i].pos, SHADOW_EXTRUSION, light, directional);
	}

	for(unsigned long j = 0; j < m; j++) {
		uint32_t b = (uint32_t)(2 * j);
		tris[2 * j] = Triangle(b, (uint32_t)h + b, (uint32_t)h + b + 1);
		tris[2 * j + 1] = Triangle(b, (uint32_t)h + b + 1, b + 1);
	}

	TriMesh *volume = new TriMesh;
	volume->set_data(verts.data(), 4 * m, tris.data(), 2 * m);
	return volume;
}
