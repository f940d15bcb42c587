// Mesh analysis: welded and unwelded normals, the coincident-vertex
// grouping behind the index graph, edges, contour edges, shadow volumes and
// tangents.
#include <math.h>

#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "math/vmath.h"
#include "quelmar/gen_geom.h"
#include "quelmar/mesh_analysis.h"
#include "quelmar/trimesh.h"

namespace {

// Lets the tests read the index graph, which TriMesh keeps to itself.
class InspectMesh : public TriMesh {
public:
	std::vector<unsigned int> index_graph()
	{
		if(!index_graph_valid) calculate_index_graph();
		return std::vector<unsigned int>(igraph.get_data(), igraph.get_data() + igraph.get_count());
	}
};

void set_mesh(TriMesh *mesh, const std::vector<Vector3> &pos, const std::vector<Triangle> &tris)
{
	std::vector<Vertex> verts;
	for(size_t i = 0; i < pos.size(); i++) {
		verts.push_back(Vertex(pos[i]));
	}
	verts.push_back(Vertex());
	std::vector<Triangle> t = tris;
	t.push_back(Triangle());
	mesh->set_data(verts.data(), pos.size(), t.data(), tris.size());
}

// A closed octahedron of unit radius, faces outward.
void make_octahedron(TriMesh *mesh)
{
	std::vector<Vector3> pos = {
		Vector3(1, 0, 0), Vector3(0, 0, -1), Vector3(-1, 0, 0), Vector3(0, 0, 1),
		Vector3(0, 1, 0), Vector3(0, -1, 0)
	};
	std::vector<Triangle> tris;
	for(uint32_t i = 0; i < 4; i++) {
		uint32_t a = i, b = (i + 1) % 4;
		tris.push_back(Triangle(4, a, b));  // upper
		tris.push_back(Triangle(5, b, a));  // lower
	}
	set_mesh(mesh, pos, tris);
}

void expect_near(const Vector3 &a, const Vector3 &b, float tol = 1e-5f)
{
	EXPECT_NEAR(a.x, b.x, tol);
	EXPECT_NEAR(a.y, b.y, tol);
	EXPECT_NEAR(a.z, b.z, tol);
}

// ---- normals ----

TEST(MeshNormalsTest, WeldingGivesACubeCornerOneNormal)
{
	TriMesh mesh;
	create_cube(&mesh, 2.0f, 0);
	ASSERT_EQ(mesh.get_vertex_array()->get_count(), 24u);

	// Expected: per corner position, the normalised sum of the unnormalised
	// face normals of every triangle touching it.
	const Vertex *v = mesh.get_vertex_array()->get_data();
	const Triangle *t = mesh.get_triangle_array()->get_data();
	std::map<std::vector<float>, Vector3> sums;
	for(unsigned long i = 0; i < mesh.get_triangle_array()->get_count(); i++) {
		Vector3 p0 = v[t[i].v[0]].pos;
		Vector3 n = cross_product(v[t[i].v[1]].pos - p0, v[t[i].v[2]].pos - p0);
		for(int k = 0; k < 3; k++) {
			const Vector3 &p = v[t[i].v[k]].pos;
			sums[{p.x, p.y, p.z}] += n;
		}
	}
	ASSERT_EQ(sums.size(), 8u);

	mesh.calculate_normals();
	v = mesh.get_vertex_array()->get_data();
	std::map<std::vector<float>, int> seen;
	for(int i = 0; i < 24; i++) {
		const Vector3 &p = v[i].pos;
		Vector3 want = sums[{p.x, p.y, p.z}].normalized();
		expect_near(v[i].normal, want);
		EXPECT_GT(dot_product(v[i].normal, p), 0.0f) << "corner normal points outwards";
		seen[{p.x, p.y, p.z}]++;
	}
	for(auto &corner : seen) {
		EXPECT_EQ(corner.second, 3);
	}

	// Without welding each vertex keeps its own face's normal.
	mesh.calculate_normals_by_index();
	v = mesh.get_vertex_array()->get_data();
	for(int i = 0; i < 24; i++) {
		Vector3 n = v[i].normal;
		EXPECT_NEAR(n.length(), 1.0f, 1e-6f);
		EXPECT_NEAR(fabsf(n.x) + fabsf(n.y) + fabsf(n.z), 1.0f, 1e-6f) << "axis-aligned";
		EXPECT_GT(dot_product(n, v[i].pos), 0.0f);
	}
}

TEST(MeshNormalsTest, UnusedAndDegenerateVerticesGetZeroNormals)
{
	// Vertex 3 is used by no triangle; triangle 1 has no area.
	InspectMesh mesh;
	set_mesh(&mesh, {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(5, 5, 5),
			Vector3(2, 0, 0), Vector3(3, 0, 0), Vector3(4, 0, 0)},
			{Triangle(0, 1, 2), Triangle(4, 5, 6)});
	for(int pass = 0; pass < 2; pass++) {
		if(pass == 0) mesh.calculate_normals(); else mesh.calculate_normals_by_index();
		const Vertex *v = mesh.get_vertex_array()->get_data();
		expect_near(v[0].normal, Vector3(0, 0, 1));
		EXPECT_EQ(v[3].normal, Vector3(0, 0, 0));
		for(int i = 4; i < 7; i++) {
			EXPECT_EQ(v[i].normal, Vector3(0, 0, 0)) << "pass " << pass << " vertex " << i;
		}
	}
}

TEST(MeshNormalsTest, MovedVerticesAreRegroupedOnTheNextRequest)
{
	// Two triangles sharing an edge position but not its vertices.
	InspectMesh mesh;
	set_mesh(&mesh, {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0),
			Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 1)},
			{Triangle(0, 1, 2), Triangle(3, 5, 4)});
	mesh.calculate_normals();
	EXPECT_EQ(mesh.get_vertex_array()->get_data()[1].normal,
			mesh.get_vertex_array()->get_data()[3].normal);

	// Pull vertex 3 away: it no longer shares vertex 1's normal.
	mesh.get_mod_vertex_array()->get_mod_data()[3].pos = Vector3(2, 0, 0);
	mesh.calculate_normals();
	EXPECT_EQ(mesh.index_graph()[3], 3u);
	expect_near(mesh.get_vertex_array()->get_data()[1].normal, Vector3(0, 0, 1));
	EXPECT_NE(mesh.get_vertex_array()->get_data()[3].normal,
			mesh.get_vertex_array()->get_data()[1].normal);
}

TEST(MeshNormalsTest, TrianglesNamingMissingVerticesAreLeftOut)
{
	TriMesh mesh;
	set_mesh(&mesh, {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)},
			{Triangle(0, 1, 2), Triangle(0, 1, 99), Triangle(0xFFFFFFFF, 1, 2)});
	mesh.calculate_normals();
	mesh.calculate_normals_by_index();
	mesh.calculate_tangents();
	EXPECT_EQ(mesh.get_edge_array()->get_count(), 3u);
	EXPECT_EQ(mesh.get_contour_edges(Vector3(0, 0, -5), false)->size(), 3u);
	expect_near(mesh.get_vertex_array()->get_data()[0].normal, Vector3(0, 0, 1));
	EXPECT_EQ(mesh.get_triangle_array()->get_data()[1].normal, Vector3(0, 0, 0));
}

// ---- coincident vertices ----

TEST(IndexGraphTest, WeldingTolerance)
{
	struct Case {
		Vector3 a, b;
		bool welded;
	} cases[] = {
		{Vector3(0, 0, 0), Vector3(1e-9f, 0, 0), true},
		{Vector3(0, 0, 0), Vector3(0, 0, 1e-9f), true},
		{Vector3(0, 0, 0), Vector3(1e-7f, 0, 0), false},
		{Vector3(0, 0, 0), Vector3(0, 1e-7f, 0), false},
		{Vector3(5, -3, 2), Vector3(5, -3, 2), true},
		// Above 0.125 the tolerance is below one float step.
		{Vector3(0.125f, 0, 0), Vector3(nextafterf(0.125f, 1.0f), 0, 0), false},
		{Vector3(NAN, 0, 0), Vector3(NAN, 0, 0), false},
	};
	for(const Case &c : cases) {
		// Decoys around the pair keep the sort honest.
		InspectMesh mesh;
		set_mesh(&mesh, {Vector3(9, 9, 9), c.b, Vector3(-4, 1, 0), c.a, Vector3(0, 7, 0)}, {});
		std::vector<unsigned int> graph = mesh.index_graph();
		ASSERT_EQ(graph.size(), 5u);
		EXPECT_EQ(graph[3], c.welded ? 1u : 3u) << c.a << " vs " << c.b;
		EXPECT_EQ(graph[1], 1u);
		EXPECT_EQ(graph[0], 0u);
		EXPECT_EQ(graph[2], 2u);
		EXPECT_EQ(graph[4], 4u);
	}
}

TEST(IndexGraphTest, RepresentativeIsTheSmallestIndexAndDistinctMeshIsIdentity)
{
	InspectMesh mesh;
	Vector3 a(1, 2, 3), b(1, 2, 4), c(1, 5, 3);
	// Same x for all, so the y and z passes must split the x run.
	set_mesh(&mesh, {c, a, b, a, c, b, a}, {});
	EXPECT_EQ(mesh.index_graph(), (std::vector<unsigned int>{0, 1, 2, 1, 0, 2, 1}));

	InspectMesh grid;
	create_plane(&grid, Vector3(0, 0, -1), Vector2(2, 2), 3);
	std::vector<unsigned int> graph = grid.index_graph();
	ASSERT_EQ(graph.size(), 25u);
	for(unsigned int i = 0; i < graph.size(); i++) {
		EXPECT_EQ(graph[i], i);
	}
}

TEST(IndexGraphTest, ProcessVoArrayFindsGroupsInTheSortedArray)
{
	Vector3 pos[] = {Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(1, 0, 0), Vector3(3, 1, 1),
		Vector3(2, 0, 0), Vector3(1, 0, 0), Vector3(3, 1, 2)};
	std::vector<VertexOrder> arr(7);
	for(unsigned int i = 0; i < 7; i++) {
		arr[i].index = i;
		arr[i].vertex = Vertex(pos[i]);
	}
	std::vector<VertexGroup> groups = process_vo_array(arr.data(), 7, 0);
	ASSERT_EQ(groups.size(), 2u);

	std::set<std::set<unsigned int>> members;
	for(const VertexGroup &g : groups) {
		std::set<unsigned int> m;
		for(unsigned int i = g.first; i < g.first + g.second; i++) {
			m.insert(arr[i].index);
		}
		members.insert(m);
	}
	EXPECT_EQ(members, (std::set<std::set<unsigned int>>{{0, 2, 5}, {1, 4}}));
	EXPECT_TRUE(process_vo_array(arr.data(), 7, 3).empty());
}

// ---- edges ----

TEST(MeshEdgesTest, AdjacentFaces)
{
	TriMesh tet;
	set_mesh(&tet, {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)},
			{Triangle(0, 2, 1), Triangle(0, 1, 3), Triangle(0, 3, 2), Triangle(1, 2, 3)});
	const GeometryArray<Edge> *edges = tet.get_edge_array();
	ASSERT_EQ(edges->get_count(), 6u);
	std::set<std::pair<uint32_t, uint32_t>> seen;
	for(unsigned long i = 0; i < 6; i++) {
		const Edge &e = edges->get_data()[i];
		EXPECT_LT(e.vertices[0], e.vertices[1]);
		seen.insert(std::make_pair(e.vertices[0], e.vertices[1]));
		ASSERT_LT(e.adjfaces[0], 4u);
		ASSERT_LT(e.adjfaces[1], 4u);
		EXPECT_NE(e.adjfaces[0], e.adjfaces[1]);
		// Both faces really have this edge.
		for(int s = 0; s < 2; s++) {
			const Triangle &t = tet.get_triangle_array()->get_data()[e.adjfaces[s]];
			std::set<uint32_t> corners(t.v, t.v + 3);
			EXPECT_TRUE(corners.count(e.vertices[0]) && corners.count(e.vertices[1]));
		}
	}
	EXPECT_EQ(seen.size(), 6u);

	TriMesh single;
	set_mesh(&single, {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)}, {Triangle(2, 0, 1)});
	edges = single.get_edge_array();
	ASSERT_EQ(edges->get_count(), 3u);
	for(unsigned long i = 0; i < 3; i++) {
		EXPECT_EQ(edges->get_data()[i].adjfaces[0], 0u);
		EXPECT_EQ(edges->get_data()[i].adjfaces[1], NO_FACE);
	}
}

TEST(MeshEdgesTest, EdgesJoinWeldedVertices)
{
	// 24 vertices, but the cube's 12 edges and 6 face diagonals are each
	// shared by two faces once the corners are welded.
	TriMesh cube;
	create_cube(&cube, 1.0f, 0);
	const GeometryArray<Edge> *edges = cube.get_edge_array();
	ASSERT_EQ(edges->get_count(), 18u);
	for(unsigned long i = 0; i < 18; i++) {
		EXPECT_NE(edges->get_data()[i].adjfaces[1], NO_FACE) << edges->get_data()[i];
	}
}

// ---- contour edges and shadow volumes ----

TEST(ContourTest, ClosedConvexMeshGivesOneClosedLoop)
{
	TriMesh oct;
	make_octahedron(&oct);
	struct Case {
		Vector3 light;
		bool directional;
		size_t edges;
	} cases[] = {
		{Vector3(0, 10, 0), false, 4},           // the equator
		{Vector3(0, -1, 0), true, 4},            // shining down
		{Vector3(10, 0.5f, 0.3f), false, 4},
		{Vector3(3, 4, 5), false, 6},            // a corner-on view
	};
	for(const Case &c : cases) {
		std::vector<Edge> edges = *oct.get_contour_edges(c.light, c.directional);
		ASSERT_EQ(edges.size(), c.edges) << c.light;

		// Every vertex of the loop starts one edge and ends one, and walking
		// from edge to edge visits them all before returning.
		std::map<uint32_t, uint32_t> next;
		for(const Edge &e : edges) {
			EXPECT_TRUE(next.insert(std::make_pair(e.vertices[0], e.vertices[1])).second);
		}
		uint32_t at = edges[0].vertices[0];
		for(size_t i = 0; i < edges.size(); i++) {
			ASSERT_TRUE(next.count(at)) << "loop broken at " << at;
			at = next[at];
		}
		EXPECT_EQ(at, edges[0].vertices[0]);
	}
}

TEST(ContourTest, ShadowVolumeSize)
{
	TriMesh oct;
	make_octahedron(&oct);
	for(int directional = 0; directional < 2; directional++) {
		Vector3 light = directional ? Vector3(0, -2, 0) : Vector3(3, 4, 5);
		size_t m = oct.get_contour_edges(light, directional)->size();
		std::vector<Edge> edges = *oct.get_contour_edges(light, directional);

		TriMesh *vol = oct.get_shadow_volume(light, directional);
		ASSERT_EQ(vol->get_vertex_array()->get_count(), 4 * m);
		ASSERT_EQ(vol->get_triangle_array()->get_count(), 2 * m);

		const Vertex *v = vol->get_vertex_array()->get_data();
		const Vertex *src = oct.get_vertex_array()->get_data();
		for(size_t j = 0; j < m; j++) {
			EXPECT_EQ(v[2 * j].pos, src[edges[j].vertices[0]].pos);
			EXPECT_EQ(v[2 * j + 1].pos, src[edges[j].vertices[1]].pos);
		}
		for(size_t i = 0; i < 2 * m; i++) {
			Vector3 push = v[2 * m + i].pos - v[i].pos;
			EXPECT_NEAR(push.length(), 100000.0f, 1.0f);
			Vector3 away = directional ? light : v[i].pos - light;
			EXPECT_GT(dot_product(push.normalized(), away.normalized()), 0.9999f);
		}
		const Triangle *t = vol->get_triangle_array()->get_data();
		uint32_t h = (uint32_t)(2 * m);
		EXPECT_EQ(t[0].v[1], h);
		EXPECT_EQ(t[1].v[2], 1u);
		delete vol;
	}

	// A light that sees no back faces casts nothing.
	TriMesh flat;
	set_mesh(&flat, {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)}, {Triangle(0, 1, 2)});
	TriMesh *none = flat.get_shadow_volume(Vector3(0, 0, 5), false);
	EXPECT_EQ(none->get_vertex_array()->get_count(), 0u);
	EXPECT_EQ(none->get_triangle_array()->get_count(), 0u);
	delete none;
}

// ---- tangents ----

TEST(TangentTest, PointsTowardsIncreasingU)
{
	// u = x + y/2 over the triangle: the tangent is the gradient (2, 1, 0),
	// whichever corner comes first.
	Vertex verts[3] = {Vertex(Vector3(0, 0, 0), 0.0f), Vertex(Vector3(1, 0, 0), 1.0f),
		Vertex(Vector3(0, 1, 0), 0.5f)};
	Vector3 want = Vector3(2, 1, 0).normalized();
	Triangle orders[] = {Triangle(0, 1, 2), Triangle(1, 2, 0), Triangle(2, 0, 1), Triangle(0, 2, 1)};
	for(Triangle &t : orders) {
		t.calculate_tangent(verts, true);
		expect_near(t.tangent, want);
	}

	// Two corners sharing u, in each position.
	Vertex edge_verts[3] = {Vertex(Vector3(0, 0, 0), 0.0f), Vertex(Vector3(0, 1, 0), 0.0f),
		Vertex(Vector3(2, 0, 0), 1.0f)};
	Triangle shared[] = {Triangle(0, 1, 2), Triangle(1, 2, 0), Triangle(2, 0, 1)};
	for(Triangle &t : shared) {
		t.calculate_tangent(edge_verts, true);
		expect_near(t.tangent, Vector3(1, 0, 0));
	}

	Vertex flat_u[3] = {Vertex(Vector3(0, 0, 0), 0.3f), Vertex(Vector3(1, 0, 0), 0.3f),
		Vertex(Vector3(0, 1, 0), 0.3f)};
	Triangle t(0, 1, 2);
	t.calculate_tangent(flat_u, true);
	EXPECT_EQ(t.tangent, Vector3(0, 0, 0));
}

TEST(TangentTest, MeshTangentsFollowTheTextureAcrossAPlane)
{
	// Half the plane's triangles have two corners of equal u, in either
	// place; all must agree with the direction u runs in.
	struct Case {
		Vector3 normal, u_dir;
	} cases[] = {
		{Vector3(0, 0, -1), Vector3(1, 0, 0)},
		{Vector3(0, 0, 1), Vector3(1, 0, 0)},
		{Vector3(1, 0, 0), Vector3(0, 0, 1)},
	};
	for(const Case &c : cases) {
		TriMesh plane;
		create_plane(&plane, c.normal, Vector2(4, 2), 2);
		plane.calculate_tangents();
		const Vertex *v = plane.get_vertex_array()->get_data();
		for(unsigned long i = 0; i < plane.get_vertex_array()->get_count(); i++) {
			expect_near(v[i].tangent, c.u_dir);
		}
		// And u really runs that way.
		EXPECT_GT(dot_product(v[1].pos - v[0].pos, c.u_dir), 0.0f);
		EXPECT_GT(v[1].tex[0].u, v[0].tex[0].u);
	}
}

}  // namespace
