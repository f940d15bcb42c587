// TriMesh: a vertex array and a triangle array, plus data derived from them
// on demand (index array, index graph, edges, vertex statistics, triangle
// normals). Each derived result is cached behind a validity flag; whatever
// changes the array it was derived from clears that flag, and the next
// request rebuilds it.
#ifndef QUELMAR_TRIMESH_H_
#define QUELMAR_TRIMESH_H_

#include <algorithm>
#include <functional>
#include <vector>

#include "math/matrix.h"
#include "math/vector.h"
#include "quelmar/geom_types.h"
#include "quelmar/geometry_array.h"

struct VertexStats {
	Vector3 centroid;
	float min_dist, max_dist;  // of a vertex from the centroid
	float avg_dist;            // root mean square, not the mean
	float xmin, xmax, ymin, ymax, zmin, zmax;

	VertexStats() : min_dist(0), max_dist(0), avg_dist(0),
		xmin(0), xmax(0), ymin(0), ymax(0), zmin(0), zmax(0) {}
};

class TriMesh {
public:
	TriMesh();
	TriMesh(const Vertex *verts, unsigned long vcount, const Triangle *tris, unsigned long tcount);

	// Clears every cache flag and replaces each array whose pointer is not
	// null (storage reused when the count is unchanged).
	void set_data(const Vertex *verts, unsigned long vcount, const Triangle *tris,
			unsigned long tcount);

	const GeometryArray<Vertex> *get_vertex_array() const { return &varray; }
	const GeometryArray<Triangle> *get_triangle_array() const { return &tarray; }
	// Write access: the buffer object and every cache derived from that
	// array count as stale from now on.
	GeometryArray<Vertex> *get_mod_vertex_array();
	GeometryArray<Triangle> *get_mod_triangle_array();

	// Three indices per triangle, rebuilt when the triangles changed.
	const GeometryArray<unsigned int> *get_index_array();
	// The edge list, rebuilt when the mesh changed.
	const GeometryArray<Edge> *get_edge_array()
	{
		if(!edges_valid) calculate_edges();
		return &earray;
	}

	// Both arrays dynamic or, where vertex buffers exist, both static.
	void set_dynamic(bool enable);

	// Positions as points (translation included), normals by the upper-left
	// 3x3 block, not renormalised; tangents are untouched.
	void apply_xform(const Matrix4x4 &m);
	void normalize_normals();
	// Reverses every triangle (v[1] and v[2] swapped) and negates the
	// triangle and vertex normals.
	void invert_winding();

	// Centroid, distances and bounds of the vertices; all zero for a mesh
	// without vertices.
	VertexStats get_vertex_stats() const;

	// Orders the triangles by the summed squared distances of their corners
	// from point: farthest first when hilo is true, nearest first otherwise.
	void sort_triangles(const Vector3 &point, bool hilo);

	// Appends the other mesh.
	TriMesh &operator+=(const TriMesh *other);

	// ---- analysis (defined with the mesh analysis functions) ----

	// Every triangle's face normal, unit length when asked.
	void calculate_triangle_normals(bool normalize);
	// Smooth vertex normals from the triangles that use each vertex.
	void calculate_normals_by_index();
	// Smooth vertex normals in which vertices at one position share one
	// normal, summed over the triangles of all of them.
	void calculate_normals();
	// Vertex tangents pointing towards increasing u of texture set 0.
	void calculate_tangents();
	// For each vertex, the smallest index among the vertices at its position.
	void calculate_index_graph();
	// The edges between index-graph representatives, each with the
	// triangles on its two sides.
	void calculate_edges();
	// The outline of the part facing away from the light (a position, or a
	// direction when directional). The vector is shared by every mesh and
	// overwritten by the next call.
	const std::vector<Edge> *get_contour_edges(const Vector3 &light, bool directional);
	// A new open shadow volume (owned by the caller): the contour edges
	// extruded 100000 units away from the light.
	TriMesh *get_shadow_volume(const Vector3 &light, bool directional);

protected:
	GeometryArray<Vertex> varray;
	GeometryArray<Triangle> tarray;
	GeometryArray<unsigned int> iarray;   // three indices per triangle
	GeometryArray<unsigned int> igraph;   // per vertex: its coincident representative
	GeometryArray<Edge> earray;

	mutable VertexStats vstats;
	mutable bool vertex_stats_valid;
	bool index_array_valid;
	bool edges_valid;
	bool index_graph_valid;
	bool triangle_normals_valid;
	bool triangle_normals_normalized;

	void invalidate_vertex_caches();
	void invalidate_triangle_caches();
};

// Writes a followed by b into out (b's indices offset by a's vertex count).
// Both are read completely before out is written, so out may be a or b.
void join_tri_mesh(TriMesh *out, const TriMesh *a, const TriMesh *b);
// The join as a new mesh, owned by the caller.
TriMesh *join_tri_mesh(const TriMesh *a, const TriMesh *b);

// Reorders elems and keys together so that keys ascend, or descend when
// asked. The order of equal keys is unspecified.
template <class T, class K>
void sort(T *elems, K *keys, unsigned int count, bool descending)
{
	std::vector<unsigned int> order(count);
	for(unsigned int i = 0; i < count; i++) {
		order[i] = i;
	}
	if(descending) {
		std::sort(order.begin(), order.end(),
				[keys](unsigned int a, unsigned int b) { return std::greater<K>()(keys[a], keys[b]); });
	} else {
		std::sort(order.begin(), order.end(),
				[keys](unsigned int a, unsigned int b) { return std::less<K>()(keys[a], keys[b]); });
	}

	std::vector<T> sorted_elems(count);
	std::vector<K> sorted_keys(count);
	for(unsigned int i = 0; i < count; i++) {
		sorted_elems[i] = elems[order[i]];
		sorted_keys[i] = keys[order[i]];
	}
	std::copy(sorted_elems.begin(), sorted_elems.end(), elems);
	std::copy(sorted_keys.begin(), sorted_keys.end(), keys);
}

#endif  // QUELMAR_TRIMESH_H_
