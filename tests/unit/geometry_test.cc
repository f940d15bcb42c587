// Mesh storage on the CPU side: the vertex record, geometry arrays (their
// copying and their buffer-object bookkeeping, driven through stand-in
// buffer entry points), and TriMesh with its caches, statistics, sorting
// and joining.
#include <stddef.h>

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "math/vmath.h"
#include "quelmar/geom_types.h"
#include "quelmar/geometry_array.h"
#include "quelmar/glext.h"
#include "quelmar/render_state.h"
#include "quelmar/trimesh.h"

namespace {

// ---- records ----

TEST(GeomTypesTest, VertexLayoutAndDefaults)
{
	// 76 bytes = three Vector3 of 12 bytes (pos, normal, tangent) + a 16-byte Color + two 12-byte
	// texture coordinates. The buffer tests below expect uploads of count x 76.
	EXPECT_EQ(sizeof(Vertex), 76u);
	EXPECT_EQ(offsetof(Vertex, pos), 0u);
	EXPECT_EQ(offsetof(Vertex, normal), 12u);
	EXPECT_EQ(offsetof(Vertex, tangent), 24u);
	EXPECT_EQ(offsetof(Vertex, color), 36u);
	EXPECT_EQ(offsetof(Vertex, tex), 52u);
	EXPECT_EQ(offsetof(Vertex, tex[1]), 64u);

	Vertex plain;
	EXPECT_EQ(plain.pos, Vector3(0, 0, 0));
	EXPECT_EQ(plain.normal, Vector3(0, 0, 0));
	EXPECT_EQ(plain.color, Color(1, 1, 1, 1));
	EXPECT_EQ(plain.tex[1].u, 0.0f);

	// This constructor sets the normal to (0, 1, 0) and fills both texture sets from u and v,
	// unlike the default constructor's zero normal.
	Vertex v(Vector3(1, 2, 3), 0.25f, 0.75f, Color(1, 0, 0, 0.5f));
	EXPECT_EQ(v.pos, Vector3(1, 2, 3));
	EXPECT_EQ(v.normal, Vector3(0, 1, 0));
	EXPECT_EQ(v.tangent, Vector3(0, 0, 0));
	EXPECT_EQ(v.color, Color(1, 0, 0, 0.5f));
	for(int i = 0; i < 2; i++) {
		EXPECT_EQ(v.tex[i].u, 0.25f);
		EXPECT_EQ(v.tex[i].v, 0.75f);
		EXPECT_EQ(v.tex[i].w, 0.0f);
	}
}

TEST(GeomTypesTest, StreamOutput)
{
	std::ostringstream tri, edge, open_edge;
	tri << Triangle(0, 1, 2);
	edge << Edge(3, 7, 1, 2);
	open_edge << Edge();
	EXPECT_EQ(tri.str(), "[0, 1, 2]");
	EXPECT_EQ(edge.str(), "v(3, 7) t(1, 2)");
	// A default Edge prints its triangle indices as 4294967295, the largest 32-bit unsigned value.
	EXPECT_EQ(open_edge.str(), "v(0, 0) t(4294967295, 4294967295)");
}

TEST(GeomTypesTest, ExtrudeAwayFromPointOrAlongDirection)
{
	// (2, 0, 0) moves away from (1, 0, 0), along direction (1, 0, 0), by 10, which gives (12, 0,
	// 0).
	Vector3 away = extrude(Vector3(2, 0, 0), 10, Vector3(1, 0, 0), false);
	EXPECT_EQ(away, Vector3(12, 0, 0));
	// A direction is normalised, and the point's position does not matter.
	Vector3 along = extrude(Vector3(2, 0, 0), 10, Vector3(0, 0, 4), true);
	// Worked: (2, 0, 0) + 10 x normalised (0, 0, 4) = (2, 0, 0) + (0, 0, 10).
	EXPECT_EQ(along, Vector3(2, 0, 10));
}

TEST(GeomTypesTest, SortReordersKeysAndElementsTogether)
{
	const char names[] = {'a', 'b', 'c', 'd'};
	const float keys[] = {2, 4, 1, 3};
	// Keys 2, 4, 1, 3 sorted descending are 4, 3, 2, 1, which orders the names b, d, a, c. Sorted
	// ascending they are 1, 2, 3, 4, which gives c, a, d, b.
	struct Case { bool descending; const char *order; } cases[] = {
		{true, "bdac"},
		{false, "cadb"},
	};
	for(const Case &c : cases) {
		std::vector<char> e(names, names + 4);
		std::vector<float> k(keys, keys + 4);
		sort(e.data(), k.data(), 4, c.descending);
		EXPECT_EQ(std::string(e.begin(), e.end()), c.order) << c.descending;
		for(int i = 0; i < 4; i++) {
			// Each key must still belong to its element after the sort.
			EXPECT_EQ(k[i], keys[e[i] - 'a']);
		}
	}
}

// ---- geometry arrays without vertex buffers ----

std::vector<Vertex> make_vertices(int n)
{
	std::vector<Vertex> verts;
	for(int i = 0; i < n; i++) {
		// Vertex i sits at x = i, so a test can tell where an element came from.
		verts.push_back(Vertex(Vector3((float)i, 0, 0)));
	}
	return verts;
}

TEST(GeometryArrayTest, WithoutVertexBuffersEveryArrayIsDynamic)
{
	// The test depends on vertex buffers being off by default. BufferObjectTest turns them on only
	// for its own tests and restores them afterwards.
	ASSERT_FALSE(quelmar_state::sys_caps.vertex_buffers);
	// The upload counter is not reset between tests, so only its change is compared.
	unsigned long uploads = get_buffer_upload_count();

	std::vector<Vertex> verts = make_vertices(3);
	GeometryArray<Vertex> ga(verts.data(), 3, false);
	EXPECT_TRUE(ga.get_dynamic());
	ga.set_dynamic(false);
	// Without vertex buffer support, set_dynamic(false) leaves the array dynamic.
	EXPECT_TRUE(ga.get_dynamic());
	// get_mod_data would mark a static array out of sync; here the sync that follows must still
	// upload nothing.
	ga.get_mod_data();
	ga.sync_buffer_object();
	EXPECT_EQ(ga.get_buffer_object(), 0u);
	EXPECT_EQ(get_buffer_upload_count(), uploads);
}

TEST(GeometryArrayTest, CopiesOwnTheirElements)
{
	std::vector<Vertex> verts = make_vertices(3);
	GeometryArray<Vertex> a(verts.data(), 3);

	GeometryArray<Vertex> b(a);
	ASSERT_EQ(b.get_count(), 3u);
	// The copy must have its own storage. The write through b below must leave a's element 1 at x
	// = 1.
	EXPECT_NE(b.get_data(), a.get_data());
	b.get_mod_data()[1].pos.x = 42;
	EXPECT_EQ(a.get_data()[1].pos.x, 1.0f);

	GeometryArray<Vertex> c;
	c = b;
	ASSERT_EQ(c.get_count(), 3u);
	EXPECT_EQ(c.get_data()[1].pos.x, 42.0f);

	GeometryArray<Vertex> &same = c;
	// Assigning through a reference to itself must keep all three elements intact.
	c = same;  // assigned to itself
	ASSERT_EQ(c.get_count(), 3u);
	EXPECT_EQ(c.get_data()[2].pos.x, 2.0f);

	// Assigning an empty array empties.
	c = GeometryArray<Vertex>();
	EXPECT_EQ(c.get_count(), 0u);
	EXPECT_EQ(c.get_data(), nullptr);
}

// A mesh rebuilt every frame refills its arrays with varying counts: the
// storage stays while it has room, and the elements are always the new ones.
TEST(GeometryArrayTest, SetDataReusesStorageWhileItHasRoom)
{
	std::vector<Vertex> three = make_vertices(3), five = make_vertices(5);
	GeometryArray<Vertex> ga(three.data(), 3);
	const Vertex *storage = ga.get_data();

	// A null source leaves the count and the storage unchanged.
	ga.set_data(nullptr, 7);
	EXPECT_EQ(ga.get_count(), 3u);
	EXPECT_EQ(ga.get_data(), storage);

	// The source is changed and then set again with the same count. The storage pointer stays, but
	// the new contents must be copied in.
	three[0].pos.y = 9;
	ga.set_data(three.data(), 3);
	EXPECT_EQ(ga.get_data(), storage);
	EXPECT_EQ(ga.get_data()[0].pos.y, 9.0f);

	// Five elements exceed the room for three, so new storage is taken and kept as the new
	// reference.
	ga.set_data(five.data(), 5);
	EXPECT_EQ(ga.get_count(), 5u);
	EXPECT_EQ(ga.get_data()[4].pos.x, 4.0f);
	storage = ga.get_data();

	// Fewer, then as many again: no new storage.
	ga.set_data(three.data(), 2);
	EXPECT_EQ(ga.get_count(), 2u);
	EXPECT_EQ(ga.get_data(), storage);
	EXPECT_EQ(ga.get_data()[0].pos.y, 9.0f);
	// Room for five remains after shrinking to two, so filling five again reuses it. Element 0 is
	// 0 again, taken from the new source.
	ga.set_data(five.data(), 5);
	EXPECT_EQ(ga.get_data(), storage);
	EXPECT_EQ(ga.get_data()[0].pos.y, 0.0f);
	EXPECT_EQ(ga.get_data()[4].pos.x, 4.0f);

	// Copying from its own elements, shrinking and in place.
	ga.set_data(ga.get_data() + 2, 3);
	ASSERT_EQ(ga.get_count(), 3u);
	EXPECT_EQ(ga.get_data()[0].pos.x, 2.0f);
	EXPECT_EQ(ga.get_data()[2].pos.x, 4.0f);
	ga.set_data(ga.get_data(), 3);
	EXPECT_EQ(ga.get_data()[1].pos.x, 3.0f);

	// Past its room: new storage with all of the new elements.
	std::vector<Vertex> many = make_vertices(100);
	// 100 elements are more than any room seen so far.
	ga.set_data(many.data(), 100);
	EXPECT_EQ(ga.get_count(), 100u);
	EXPECT_EQ(ga.get_data()[0].pos.x, 0.0f);
	EXPECT_EQ(ga.get_data()[99].pos.x, 99.0f);
}

TEST(GeometryArrayTest, IndexArrayFromTriangles)
{
	const Triangle tris[] = {Triangle(0, 1, 2), Triangle(2, 1, 3)};
	GeometryArray<Triangle> tarray(tris, 2);

	// The converting constructor and tri_to_index_array must each flatten every triangle's three
	// indices in order.
	GeometryArray<unsigned int> direct(tarray);
	GeometryArray<unsigned int> filled;
	tri_to_index_array(&filled, tarray);

	const unsigned int expected[] = {0, 1, 2, 2, 1, 3};
	for(const GeometryArray<unsigned int> *ia : {&direct, &filled}) {
		ASSERT_EQ(ia->get_count(), 6u);
		for(int i = 0; i < 6; i++) {
			EXPECT_EQ(ia->get_data()[i], expected[i]) << i;
		}
	}
}

// ---- buffer-object bookkeeping through stand-in entry points ----

struct FakeBuffers {
	// gen hands out names 1, 2 and so on in call order, which lets the tests predict each buffer's
	// name.
	static GLuint next_name;
	static std::vector<GLuint> deleted;
	static std::vector<GLenum> targets;
	static std::vector<long> sizes;

	static void APIENTRY gen(GLsizei n, GLuint *names)
	{
		for(GLsizei i = 0; i < n; i++) names[i] = next_name++;
	}
	static void APIENTRY bind(GLenum target, GLuint name)
	{
		// Binds to name 0 are not recorded, so targets lists only real buffers.
		if(name) targets.push_back(target);
	}
	static void APIENTRY data(GLenum, GLsizeiptrARB size, const void *, GLenum)
	{
		// Only the size is kept; the data pointer and the usage value are ignored.
		sizes.push_back((long)size);
	}
	static void APIENTRY del(GLsizei n, const GLuint *names)
	{
		deleted.insert(deleted.end(), names, names + n);
	}
};

GLuint FakeBuffers::next_name;
std::vector<GLuint> FakeBuffers::deleted;
std::vector<GLenum> FakeBuffers::targets;
std::vector<long> FakeBuffers::sizes;

// The fixture turns vertex buffer support on and points the glext entry points at FakeBuffers. It
// saves the previous values and restores them in TearDown, so tests outside this fixture see what
// they saw before. It also resets the fake's name counter and recordings for each test.
class BufferObjectTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		saved_caps = quelmar_state::sys_caps;
		saved_gen = glext::glGenBuffers;
		saved_bind = glext::glBindBuffer;
		saved_data = glext::glBufferData;
		saved_del = glext::glDeleteBuffers;

		quelmar_state::sys_caps.vertex_buffers = true;
		glext::glGenBuffers = FakeBuffers::gen;
		glext::glBindBuffer = FakeBuffers::bind;
		glext::glBufferData = FakeBuffers::data;
		glext::glDeleteBuffers = FakeBuffers::del;
		FakeBuffers::next_name = 1;
		FakeBuffers::deleted.clear();
		FakeBuffers::targets.clear();
		FakeBuffers::sizes.clear();
	}

	void TearDown() override
	{
		quelmar_state::sys_caps = saved_caps;
		glext::glGenBuffers = saved_gen;
		glext::glBindBuffer = saved_bind;
		glext::glBufferData = saved_data;
		glext::glDeleteBuffers = saved_del;
	}

private:
	SysCaps saved_caps;
	PFNGLGENBUFFERSARBPROC saved_gen;
	PFNGLBINDBUFFERARBPROC saved_bind;
	PFNGLBUFFERDATAARBPROC saved_data;
	PFNGLDELETEBUFFERSARBPROC saved_del;
};

TEST_F(BufferObjectTest, StaticArrayUploadsOnSetDataAndAgainOnlyAfterModification)
{
	std::vector<Vertex> verts = make_vertices(4);
	{
		// A static array made with buffer support is expected to create buffer 1 at once and
		// upload 4 x 76 = 304 bytes to GL_ARRAY_BUFFER_ARB.
		GeometryArray<Vertex> ga(verts.data(), 4, false);
		EXPECT_FALSE(ga.get_dynamic());
		EXPECT_TRUE(ga.is_vbo_in_sync());
		EXPECT_EQ(ga.get_buffer_object(), 1u);
		ASSERT_EQ(FakeBuffers::sizes.size(), 1u);
		EXPECT_EQ(FakeBuffers::sizes[0], 4 * 76);
		EXPECT_EQ(FakeBuffers::targets[0], (GLenum)GL_ARRAY_BUFFER_ARB);

		// Read access keeps the buffer in sync; get_mod_data marks it stale until the next sync.
		ga.get_data();
		EXPECT_TRUE(ga.is_vbo_in_sync());
		ga.get_mod_data();
		EXPECT_FALSE(ga.is_vbo_in_sync());
		// The sync uploads again into the same buffer, so the size list grows to 2 while the name
		// stays 1.
		ga.sync_buffer_object();
		EXPECT_TRUE(ga.is_vbo_in_sync());
		EXPECT_EQ(ga.get_buffer_object(), 1u);
		EXPECT_EQ(FakeBuffers::sizes.size(), 2u);

		// The same count keeps the buffer; another count replaces it.
		ga.set_data(verts.data(), 4);
		EXPECT_EQ(ga.get_buffer_object(), 1u);
		EXPECT_TRUE(FakeBuffers::deleted.empty());
		// Two elements need a different size: buffer 1 is deleted, buffer 2 is created, and 2 x 76
		// = 152 bytes are uploaded.
		ga.set_data(verts.data(), 2);
		EXPECT_EQ(FakeBuffers::deleted, std::vector<GLuint>{1});
		EXPECT_EQ(ga.get_buffer_object(), 2u);
		EXPECT_EQ(FakeBuffers::sizes.back(), 2 * 76);
	}
	// Destruction releases the buffer.
	EXPECT_EQ(FakeBuffers::deleted, (std::vector<GLuint>{1, 2}));
}

TEST_F(BufferObjectTest, DynamicArraysNeverUploadAndIndicesUseTheElementTarget)
{
	std::vector<Vertex> verts = make_vertices(4);
	// A dynamic array creates no buffer and uploads nothing, even when synced.
	GeometryArray<Vertex> dyn(verts.data(), 4, true);
	dyn.sync_buffer_object();
	EXPECT_EQ(dyn.get_buffer_object(), 0u);
	EXPECT_TRUE(FakeBuffers::sizes.empty());

	// Switching to static uploads lazily, at the next sync.
	dyn.set_dynamic(false);
	// The switch marks the array out of sync; the upload waits for sync_buffer_object.
	EXPECT_FALSE(dyn.is_vbo_in_sync());
	dyn.sync_buffer_object();
	EXPECT_TRUE(dyn.is_vbo_in_sync());

	const unsigned int idx[] = {0, 1, 2};
	GeometryArray<unsigned int> ia(idx, 3, false);
	// An index array binds the element target and uploads 3 x 4 = 12 bytes.
	EXPECT_EQ(FakeBuffers::targets.back(), (GLenum)GL_ELEMENT_ARRAY_BUFFER_ARB);
	EXPECT_EQ(FakeBuffers::sizes.back(), 12);
}

// ---- TriMesh ----

// Exposes the cache flags and the raw arrays.
class ProbeMesh : public TriMesh {
public:
	using TriMesh::TriMesh;
	using TriMesh::varray;
	using TriMesh::tarray;
	using TriMesh::vertex_stats_valid;
	using TriMesh::index_array_valid;
	using TriMesh::edges_valid;
	using TriMesh::index_graph_valid;
	using TriMesh::triangle_normals_valid;
	using TriMesh::triangle_normals_normalized;

	// Marking every cache valid lets a test see which flags a mutation clears.
	void set_all_flags()
	{
		vertex_stats_valid = index_array_valid = edges_valid = index_graph_valid = true;
		triangle_normals_valid = triangle_normals_normalized = true;
	}
	// One letter per set flag: s(tats) i(ndex) e(dges) g(raph) n(ormals) N(ormalized).
	std::string flags() const
	{
		std::string f;
		if(vertex_stats_valid) f += 's';
		if(index_array_valid) f += 'i';
		if(edges_valid) f += 'e';
		if(index_graph_valid) f += 'g';
		if(triangle_normals_valid) f += 'n';
		if(triangle_normals_normalized) f += 'N';
		return f;
	}
};

// A quad of two triangles in the xy plane.
ProbeMesh make_quad_mesh()
{
	// The corners run counter-clockwise seen from +z. Their vertex normals are the constructor's
	// (0, 1, 0), while the triangle normals are set to +z below.
	const Vertex verts[] = {
		Vertex(Vector3(0, 0, 0)), Vertex(Vector3(1, 0, 0)),
		Vertex(Vector3(1, 1, 0)), Vertex(Vector3(0, 1, 0))
	};
	Triangle tris[] = {Triangle(0, 1, 2), Triangle(0, 2, 3)};
	tris[0].normal = tris[1].normal = Vector3(0, 0, 1);
	return ProbeMesh(verts, 4, tris, 2);
}

TEST(TriMeshTest, ConstructionLeavesEveryCacheInvalid)
{
	ProbeMesh empty, quad = make_quad_mesh();
	EXPECT_EQ(empty.flags(), "");
	EXPECT_EQ(quad.flags(), "");
	EXPECT_EQ(quad.get_vertex_array()->get_count(), 4u);
	EXPECT_EQ(quad.get_triangle_array()->get_count(), 2u);
}

TEST(TriMeshTest, EveryMutationClearsTheCachesItMakesStale)
{
	// flags_left lists the flags expected to survive each mutation. Changing vertices keeps only
	// the index array, and changing triangles keeps only the statistics. invert_winding clears
	// only the index array, and normalize_normals clears nothing.
	struct Case {
		const char *name;
		void (*mutate)(ProbeMesh &m);
		const char *flags_left;
	} cases[] = {
		{"set_data", [](ProbeMesh &m) { m.set_data(nullptr, 0, nullptr, 0); }, ""},
		{"get_mod_vertex_array", [](ProbeMesh &m) { m.get_mod_vertex_array(); }, "i"},
		{"get_mod_triangle_array", [](ProbeMesh &m) { m.get_mod_triangle_array(); }, "s"},
		{"sort_triangles", [](ProbeMesh &m) { m.sort_triangles(Vector3(), true); }, "s"},
		{"apply_xform", [](ProbeMesh &m) { m.apply_xform(Matrix4x4()); }, "i"},
		{"invert_winding", [](ProbeMesh &m) { m.invert_winding(); }, "segnN"},
		{"normalize_normals", [](ProbeMesh &m) { m.normalize_normals(); }, "siegnN"},
	};
	for(const Case &c : cases) {
		// A fresh mesh for each case keeps one mutation from affecting the next.
		ProbeMesh m = make_quad_mesh();
		m.set_all_flags();
		c.mutate(m);
		EXPECT_EQ(m.flags(), c.flags_left) << c.name;
	}
}

TEST(TriMeshTest, IndexArrayFollowsTheTriangles)
{
	ProbeMesh m = make_quad_mesh();
	const GeometryArray<unsigned int> *ia = m.get_index_array();
	ASSERT_EQ(ia->get_count(), 6u);
	EXPECT_EQ(ia->get_data()[5], 3u);
	EXPECT_TRUE(m.index_array_valid);

	// Writing through get_mod_triangle_array invalidates the index array, so the next
	// get_index_array rebuilds it and reads the new 1.
	m.get_mod_triangle_array()->get_mod_data()[1].v[2] = 1;
	EXPECT_EQ(m.get_index_array()->get_data()[5], 1u);

	// invert_winding swaps each triangle's second and third index: (0, 1, 2) becomes (0, 2, 1).
	m.invert_winding();
	ia = m.get_index_array();
	EXPECT_EQ(ia->get_data()[1], 2u);
	EXPECT_EQ(ia->get_data()[2], 1u);
}

TEST(TriMeshTest, InvertWindingFlipsTrianglesAndNormalsAndUndoesItself)
{
	ProbeMesh m = make_quad_mesh();
	m.invert_winding();
	const Triangle &t = m.get_triangle_array()->get_data()[0];
	EXPECT_EQ(t.v[0], 0u);
	EXPECT_EQ(t.v[1], 2u);
	EXPECT_EQ(t.v[2], 1u);
	EXPECT_EQ(t.normal, Vector3(0, 0, -1));
	// Vertex normals are negated too, so the constructor's (0, 1, 0) becomes (0, -1, 0).
	EXPECT_EQ(m.get_vertex_array()->get_data()[3].normal, Vector3(0, -1, 0));

	m.invert_winding();
	ProbeMesh original = make_quad_mesh();
	for(int i = 0; i < 2; i++) {
		const Triangle &a = m.get_triangle_array()->get_data()[i];
		const Triangle &b = original.get_triangle_array()->get_data()[i];
		EXPECT_EQ(a.v[1], b.v[1]);
		EXPECT_EQ(a.v[2], b.v[2]);
		EXPECT_EQ(a.normal, b.normal);
	}
	EXPECT_EQ(m.get_vertex_array()->get_data()[0].normal, Vector3(0, 1, 0));
}

TEST(TriMeshTest, ApplyXformMovesPositionsAndTurnsNormals)
{
	ProbeMesh m = make_quad_mesh();
	// The tangent is set so the test can show that apply_xform leaves it unchanged.
	m.get_mod_vertex_array()->get_mod_data()[1].tangent = Vector3(1, 0, 0);

	Matrix4x4 xf;
	xf.set_translation(Vector3(10, 0, 0));
	xf.rotate(Vector3(0, 0, half_pi));   // +y turns to -x
	xf.scale(Vector4(2, 2, 2, 1));
	// Worked trace for vertex 1 at (1, 0, 0): scaling by 2 gives (2, 0, 0), the quarter turn about
	// z gives (0, 2, 0), and the shift gives (10, 2, 0). Its normal (0, 1, 0) is scaled to (0, 2,
	// 0) and turned to (-2, 0, 0), without the shift.
	m.apply_xform(xf);

	const Vertex &v = m.get_vertex_array()->get_data()[1];   // was (1, 0, 0)
	EXPECT_NEAR(v.pos.x, 10, 1e-5);
	EXPECT_NEAR(v.pos.y, 2, 1e-5);
	EXPECT_NEAR(v.normal.x, -2, 1e-5);   // not renormalised
	EXPECT_NEAR(v.normal.y, 0, 1e-5);
	EXPECT_EQ(v.tangent, Vector3(1, 0, 0));

	m.normalize_normals();
	EXPECT_NEAR(m.get_vertex_array()->get_data()[1].normal.x, -1, 1e-6);
}

TEST(TriMeshTest, VertexStatsOfTheCubeCorners)
{
	std::vector<Vertex> corners;
	for(int i = 0; i < 8; i++) {
		// Bits 0, 1 and 2 of i choose -1 or 1 for x, y and z, which gives the eight cube corners.
		corners.push_back(Vertex(Vector3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1)));
	}
	// A mesh may have vertices and no triangles.
	ProbeMesh m(corners.data(), 8, nullptr, 0);
	VertexStats st = m.get_vertex_stats();
	EXPECT_EQ(st.centroid, Vector3(0, 0, 0));
	EXPECT_FLOAT_EQ(st.min_dist, sqrtf(3));
	EXPECT_FLOAT_EQ(st.max_dist, sqrtf(3));
	EXPECT_FLOAT_EQ(st.avg_dist, sqrtf(3));
	EXPECT_EQ(st.xmin, -1);
	EXPECT_EQ(st.xmax, 1);
	EXPECT_EQ(st.ymin, -1);
	EXPECT_EQ(st.ymax, 1);
	EXPECT_EQ(st.zmin, -1);
	EXPECT_EQ(st.zmax, 1);

	// A change that bypasses invalidation shows the cached result is reused.
	m.varray.get_mod_data()[0].pos = Vector3(-5, -5, -5);
	// The cached minimum -1 is still returned.
	EXPECT_EQ(m.get_vertex_stats().xmin, -1);
	m.get_mod_vertex_array();
	// get_mod_vertex_array clears the statistics flag, so they are recomputed with the new -5.
	EXPECT_EQ(m.get_vertex_stats().xmin, -5);
}

TEST(TriMeshTest, VertexStatsDistancesAndEmptyMesh)
{
	// Distances 1, 1, 3, 3 from the centroid: the average is the root mean
	// square, sqrt(5), not the mean 2.
	const Vertex verts[] = {
		Vertex(Vector3(-1, 0, 0)), Vertex(Vector3(1, 0, 0)),
		Vertex(Vector3(0, 3, 0)), Vertex(Vector3(0, -3, 0))
	};
	ProbeMesh m(verts, 4, nullptr, 0);
	VertexStats st = m.get_vertex_stats();
	EXPECT_FLOAT_EQ(st.min_dist, 1);
	EXPECT_FLOAT_EQ(st.max_dist, 3);
	EXPECT_FLOAT_EQ(st.avg_dist, sqrtf(5));

	// apply_xform moves the vertices, so the statistics follow.
	Matrix4x4 shift;
	shift.set_translation(Vector3(0, 0, 7));
	// apply_xform clears the statistics flag, so the centroid is recomputed at z = 7.
	m.apply_xform(shift);
	EXPECT_FLOAT_EQ(m.get_vertex_stats().centroid.z, 7);

	ProbeMesh empty;
	// An empty mesh is expected to give all-zero statistics.
	st = empty.get_vertex_stats();
	EXPECT_EQ(st.centroid, Vector3(0, 0, 0));
	EXPECT_EQ(st.max_dist, 0.0f);
	EXPECT_EQ(st.avg_dist, 0.0f);
	EXPECT_EQ(st.xmin, 0.0f);
	EXPECT_EQ(st.zmax, 0.0f);
}

TEST(TriMeshTest, SortTrianglesByDistance)
{
	// Three triangles at x = 0, 10 and 5; the last one also names a vertex
	// that does not exist, which must not be read.
	std::vector<Vertex> verts;
	for(float x : {0.0f, 10.0f, 5.0f}) {
		for(int k = 0; k < 3; k++) verts.push_back(Vertex(Vector3(x, (float)k, 0)));
	}
	Triangle tris[] = {Triangle(0, 1, 2), Triangle(3, 4, 5), Triangle(6, 7, 0xFFFFFFF0)};
	// Each triangle's smoothing_group is set to its x position (0, 10, 5), so its place after
	// sorting can be read back.
	tris[1].smoothing_group = 10;
	tris[2].smoothing_group = 5;

	struct Case { bool hilo; unsigned int first, last; } cases[] = {
		{true, 10, 0},
		{false, 0, 10},
	};
	for(const Case &c : cases) {
		ProbeMesh m(verts.data(), verts.size(), tris, 3);
		// Seen from (-1, 0, 0), distance grows with x. hilo true expects the order 10, 5, 0, and
		// false expects 0, 5, 10; the middle is 5 either way.
		m.sort_triangles(Vector3(-1, 0, 0), c.hilo);
		const Triangle *sorted = m.get_triangle_array()->get_data();
		EXPECT_EQ(sorted[0].smoothing_group, c.first) << c.hilo;
		EXPECT_EQ(sorted[2].smoothing_group, c.last) << c.hilo;
		EXPECT_EQ(sorted[1].smoothing_group, 5u) << c.hilo;
	}
}

TEST(TriMeshTest, JoinAppendsWithOffsetIndices)
{
	ProbeMesh a = make_quad_mesh();
	const Vertex tri_verts[] = {
		Vertex(Vector3(5, 0, 0)), Vertex(Vector3(6, 0, 0)), Vertex(Vector3(5, 1, 0))
	};
	const Triangle tri(0, 1, 2);
	ProbeMesh b(tri_verts, 3, &tri, 1);

	// The two-argument form returns a new mesh that the caller deletes. b's indices are shifted by
	// a's 4 vertices, so (0, 1, 2) becomes (4, 5, 6).
	TriMesh *joined = join_tri_mesh(&a, &b);
	ASSERT_EQ(joined->get_vertex_array()->get_count(), 7u);
	ASSERT_EQ(joined->get_triangle_array()->get_count(), 3u);
	const Triangle &third = joined->get_triangle_array()->get_data()[2];
	EXPECT_EQ(third.v[0], 4u);
	EXPECT_EQ(third.v[1], 5u);
	EXPECT_EQ(third.v[2], 6u);
	EXPECT_EQ(joined->get_vertex_array()->get_data()[6].pos, Vector3(5, 1, 0));
	delete joined;

	// Into itself, through +=: doubled, with every cache invalid.
	a.set_all_flags();
	// Joining a mesh with itself doubles it to 8 vertices and 4 triangles. The copy of (0, 2, 3)
	// becomes (4, 6, 7).
	a += &a;
	EXPECT_EQ(a.flags(), "");
	ASSERT_EQ(a.get_vertex_array()->get_count(), 8u);
	ASSERT_EQ(a.get_triangle_array()->get_count(), 4u);
	EXPECT_EQ(a.get_triangle_array()->get_data()[3].v[2], 7u);

	// Two empty meshes give an empty one, even in a mesh that had data.
	TriMesh e1, e2;
	// The three-argument form writes into its first mesh, replacing b's three vertices and one
	// triangle.
	join_tri_mesh(&b, &e1, &e2);
	EXPECT_EQ(b.get_vertex_array()->get_count(), 0u);
	EXPECT_EQ(b.get_triangle_array()->get_count(), 0u);
}

TEST(TriMeshTest, AssignmentCopiesArraysAndCacheState)
{
	ProbeMesh a = make_quad_mesh();
	// Building the index array and the statistics sets exactly the flags "si". Assignment is
	// expected to copy both flags, along with the arrays in separate storage.
	a.get_index_array();
	a.get_vertex_stats();

	ProbeMesh b;
	b = a;
	EXPECT_EQ(b.flags(), "si");
	EXPECT_EQ(b.get_vertex_array()->get_count(), 4u);
	EXPECT_NE(b.get_vertex_array()->get_data(), a.get_vertex_array()->get_data());
	EXPECT_EQ(b.get_index_array()->get_count(), 6u);
}

}  // namespace
