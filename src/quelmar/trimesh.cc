/*
 * Holds a mesh's vertex and triangle GeometryArrays along with derived data: vertex statistics, an
 * index array, edges, an index graph and face normals. Each piece of derived data has its own
 * valid flag and is rebuilt on demand. The mutable accessors and the transforming methods clear
 * the flags of whatever their change can affect. Vertex edits leave the index array valid, and
 * triangle edits leave the statistics valid. set_data replaces both arrays and clears every flag.
 */
#include "quelmar/trimesh.h"

#include <math.h>

#include <cmath>

#include <vector>

TriMesh::TriMesh()
	: vertex_stats_valid(false), index_array_valid(false), edges_valid(false),
	index_graph_valid(false), triangle_normals_valid(false),
	triangle_normals_normalized(false)
{
}

TriMesh::TriMesh(const Vertex *verts, unsigned long vcount, const Triangle *tris,
		unsigned long tcount)
	: TriMesh()
{
	set_data(verts, vcount, tris, tcount);
}

void TriMesh::set_data(const Vertex *verts, unsigned long vcount, const Triangle *tris,
		unsigned long tcount)
{
	vertex_stats_valid = false;
	index_array_valid = false;
	edges_valid = false;
	index_graph_valid = false;
	triangle_normals_valid = false;
	triangle_normals_normalized = false;

	varray.set_data(verts, vcount);
	tarray.set_data(tris, tcount);
}

// Vertex edits leave index_array_valid alone, because the index array depends only on the
// triangles.
void TriMesh::invalidate_vertex_caches()
{
	vertex_stats_valid = false;
	edges_valid = false;
	index_graph_valid = false;
	triangle_normals_valid = false;
	triangle_normals_normalized = false;
}

// Triangle edits keep the vertex statistics, which depend only on positions.
void TriMesh::invalidate_triangle_caches()
{
	index_array_valid = false;
	edges_valid = false;
	index_graph_valid = false;
	triangle_normals_valid = false;
	triangle_normals_normalized = false;
}

GeometryArray<Vertex> *TriMesh::get_mod_vertex_array()
{
	// Called for its effect on the array's data; the returned pointer is not used here.
	varray.get_mod_data();
	invalidate_vertex_caches();
	return &varray;
}

GeometryArray<Triangle> *TriMesh::get_mod_triangle_array()
{
	tarray.get_mod_data();
	invalidate_triangle_caches();
	return &tarray;
}

const GeometryArray<unsigned int> *TriMesh::get_index_array()
{
	// Rebuilt from the triangles after any triangle edit, winding flip or sort.
	if(!index_array_valid) {
		tri_to_index_array(&iarray, tarray);
		index_array_valid = true;
	}
	return &iarray;
}

void TriMesh::set_dynamic(bool enable)
{
	varray.set_dynamic(enable);
	tarray.set_dynamic(enable);
}

void TriMesh::apply_xform(const Matrix4x4 &m)
{
	// Moved positions make the statistics and face normals wrong, and a
	// scaling can change which vertices coincide.
	invalidate_vertex_caches();

	Matrix3x3 rot(m);
	Vertex *verts = varray.get_mod_data();
	unsigned long count = varray.get_count();
	for(unsigned long i = 0; i < count; i++) {
		verts[i].pos.transform(m);
		verts[i].normal.transform(rot);
	}
}

// Only vertex normals change, and no cache flag is cleared.
void TriMesh::normalize_normals()
{
	Vertex *verts = varray.get_mod_data();
	unsigned long count = varray.get_count();
	for(unsigned long i = 0; i < count; i++) {
		verts[i].normal.normalize();
	}
}

void TriMesh::invert_winding()
{
	// The face normals are negated here and stay valid, and edges do not
	// depend on the winding; only the index array repeats the old order.
	index_array_valid = false;

	Triangle *tris = tarray.get_mod_data();
	unsigned long tcount = tarray.get_count();
	for(unsigned long i = 0; i < tcount; i++) {
		// Swapping the last two corners reverses the order, so (0,1,2) becomes (0,2,1).
		std::swap(tris[i].v[1], tris[i].v[2]);
		tris[i].normal = -tris[i].normal;
	}

	Vertex *verts = varray.get_mod_data();
	unsigned long vcount = varray.get_count();
	for(unsigned long i = 0; i < vcount; i++) {
		verts[i].normal = -verts[i].normal;
	}
}

VertexStats TriMesh::get_vertex_stats() const
{
	// Valid statistics are returned from the cache without scanning the vertices. In a const
	// method, this needs vstats and its flag to be mutable.
	if(vertex_stats_valid) return vstats;

	const Vertex *verts = varray.get_data();
	unsigned long count = varray.get_count();

	VertexStats st;
	// An empty mesh returns a default-constructed VertexStats.
	if(count) {
		const float big = 3.4028235e38f;
		st.xmin = st.ymin = st.zmin = big;
		st.xmax = st.ymax = st.zmax = -big;

		Vector3 sum;
		for(unsigned long i = 0; i < count; i++) {
			const Vector3 &p = verts[i].pos;
			sum += p;
			if(p.x < st.xmin) st.xmin = p.x;
			if(p.x > st.xmax) st.xmax = p.x;
			if(p.y < st.ymin) st.ymin = p.y;
			if(p.y > st.ymax) st.ymax = p.y;
			if(p.z < st.zmin) st.zmin = p.z;
			if(p.z > st.zmax) st.zmax = p.z;
		}
		st.centroid = sum * (1.0f / count);

		float min_sq = big, max_sq = 0.0f, sum_sq = 0.0f;
		for(unsigned long i = 0; i < count; i++) {
			float dsq = (verts[i].pos - st.centroid).length_sq();
			if(dsq < min_sq) min_sq = dsq;
			if(dsq > max_sq) max_sq = dsq;
			sum_sq += dsq;
		}
		st.min_dist = sqrtf(min_sq);
		st.max_dist = sqrtf(max_sq);
		// This is the root mean square distance, not the mean. Distances 1 and 3 give
		// sqrt((1+9)/2), about 2.24, not 2.
		st.avg_dist = sqrtf(sum_sq / count);
	}

	vstats = st;
	vertex_stats_valid = true;
	return vstats;
}

void TriMesh::sort_triangles(const Vector3 &point, bool hilo)
{
	// Reordering triangles invalidates every cache that refers to triangles by position.
	index_array_valid = false;
	edges_valid = false;
	index_graph_valid = false;
	triangle_normals_valid = false;
	triangle_normals_normalized = false;

	const Vertex *verts = varray.get_data();
	unsigned long vcount = varray.get_count();
	std::vector<float> vdist(vcount);
	for(unsigned long i = 0; i < vcount; i++) {
		vdist[i] = (verts[i].pos - point).length_sq();
	}

	Triangle *tris = tarray.get_mod_data();
	unsigned long tcount = tarray.get_count();
	std::vector<float> keys(tcount);
	for(unsigned long i = 0; i < tcount; i++) {
		// The key is the sum of the squared corner distances from point. Corners at 1, 4 and 9
		// give 14.
		float key = 0.0f;
		for(int k = 0; k < 3; k++) {
			// A corner past the end of the vertex list adds nothing.
			if(tris[i].v[k] < vcount) key += vdist[tris[i].v[k]];
		}
		// NaN would break the ordering the sort relies on.
		keys[i] = std::isnan(key) ? 0.0f : key;
	}

	sort(tris, keys.data(), (unsigned int)tcount, hilo);
}

TriMesh &TriMesh::operator+=(const TriMesh *other)
{
	// Passing this as both out and a works because join copies both meshes into local arrays
	// before set_data replaces anything.
	join_tri_mesh(this, this, other);
	return *this;
}

void join_tri_mesh(TriMesh *out, const TriMesh *a, const TriMesh *b)
{
	const GeometryArray<Vertex> *va = a->get_vertex_array();
	const GeometryArray<Vertex> *vb = b->get_vertex_array();
	const GeometryArray<Triangle> *ta = a->get_triangle_array();
	const GeometryArray<Triangle> *tb = b->get_triangle_array();

	unsigned long a_vcount = va->get_count(), b_vcount = vb->get_count();
	unsigned long a_tcount = ta->get_count(), b_tcount = tb->get_count();

	// One spare element each keeps the pointers non-null for empty results,
	// which set_data would otherwise take as "leave unchanged".
	std::vector<Vertex> verts(a_vcount + b_vcount + 1);
	std::copy(va->get_data(), va->get_data() + a_vcount, verts.begin());
	std::copy(vb->get_data(), vb->get_data() + b_vcount, verts.begin() + a_vcount);

	std::vector<Triangle> tris(a_tcount + b_tcount + 1);
	std::copy(ta->get_data(), ta->get_data() + a_tcount, tris.begin());
	const Triangle *btris = tb->get_data();
	for(unsigned long i = 0; i < b_tcount; i++) {
		Triangle tri = btris[i];
		for(int k = 0; k < 3; k++) {
			// b's indices move past a's vertices: with 4 vertices in a, b's triangle (0,1,2)
			// becomes (4,5,6). The face normals are copied unchanged.
			tri.v[k] += (uint32_t)a_vcount;
		}
		tris[a_tcount + i] = tri;
	}

	out->set_data(verts.data(), a_vcount + b_vcount, tris.data(), a_tcount + b_tcount);
}

TriMesh *join_tri_mesh(const TriMesh *a, const TriMesh *b)
{
	// The new mesh belongs to the caller.
	TriMesh *mesh = new TriMesh;
	join_tri_mesh(mesh, a, b);
	return mesh;
}
