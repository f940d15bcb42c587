// Isosurface extraction: the lookup tables, which corners count as inside,
// vertex sharing between cells, closed and outward-consistent surfaces of a
// sphere field, the sources of vertex normals and non-finite field values.
#include <math.h>

#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "log_capture.h"
#include "math/vmath.h"
#include "quelmar/mc_tables.h"
#include "quelmar/scalar_field.h"
#include "quelmar/trimesh.h"

namespace {

// ---- fields ----

const Vector3 sphere_centre(0.1f, -0.2f, 0.15f);
const float sphere_radius = 0.6f;

// 1 / d² around the centre: above the threshold 1 / r² inside the sphere.
float inverse_square(const Vector3 &p, float)
{
	return 1.0f / (p - sphere_centre).length_sq();
}

float constant_field(const Vector3 &, float t)
{
	return t;
}

float slope(const Vector3 &p, float)
{
	return 2.0f * p.x + p.y;
}

// 1 / d² from the origin, which is a grid point of a field of odd dimension
// over a box centred there: its value is infinite.
float inverse_square_at_origin(const Vector3 &p, float)
{
	return 1.0f / p.length_sq();
}

Vector3 fixed_normal(const Vector3 &, float)
{
	return Vector3(0, 0, 1);
}

const float sphere_threshold = 1.0f / (sphere_radius * sphere_radius);

// ---- mesh checks ----

// Failures for every directed edge that is not matched by exactly one
// reverse edge: together they show the surface is closed and consistently
// wound.
void expect_closed_and_oriented(const TriMesh &mesh)
{
	const Triangle *tri = mesh.get_triangle_array()->get_data();
	unsigned long count = mesh.get_triangle_array()->get_count();
	std::map<std::pair<uint32_t, uint32_t>, int> directed;
	for(unsigned long i = 0; i < count; i++) {
		for(int k = 0; k < 3; k++) {
			directed[std::make_pair(tri[i].v[k], tri[i].v[(k + 1) % 3])]++;
		}
	}
	int bad = 0;
	for(const auto &d : directed) {
		auto reverse = directed.find(std::make_pair(d.first.second, d.first.first));
		if(d.second != 1 || reverse == directed.end() || reverse->second != 1) bad++;
	}
	EXPECT_EQ(bad, 0) << "edges without exactly one opposite partner";
}

Vector3 face_normal(const Vertex *v, const Triangle &t)
{
	return cross_product(v[t.v[1]].pos - v[t.v[0]].pos, v[t.v[2]].pos - v[t.v[0]].pos);
}

bool all_finite(const Vector3 &v)
{
	return isfinite(v.x) && isfinite(v.y) && isfinite(v.z);
}

// ---- the tables ----

// The rows by which the standard tables are recognised, and for every case
// the consistency of both tables with the corner and edge numbering: the
// edges a case's triangles use are exactly the edges whose corners differ,
// and the triangles form one consistently wound patch whose open border
// runs over the cube's faces only.
TEST(McTables, AreTheStandardTables)
{
	struct Row { int cube_case, mask; std::vector<int> tris; };
	const Row rows[] = {
		{0, 0x000, {}},
		{1, 0x109, {0, 8, 3}},
		{2, 0x203, {0, 1, 9}},
		{8, 0x80C, {3, 11, 2}},
		{15, 0xF00, {9, 8, 10, 10, 8, 11}},
		{128, 0x8C0, {7, 6, 11}},
		{254, 0x109, {0, 3, 8}},
		{255, 0x000, {}},
	};
	for(const Row &r : rows) {
		EXPECT_EQ(cube_edge_flags[r.cube_case], r.mask) << "case " << r.cube_case;
		std::vector<int> got;
		for(int i = 0; i < 16 && tri_table[r.cube_case][i] != -1; i++) {
			got.push_back(tri_table[r.cube_case][i]);
		}
		EXPECT_EQ(got, r.tris) << "case " << r.cube_case;
	}

	// A face of the cube as the set of its four corners.
	auto on_one_face = [](int e1, int e2) {
		for(int axis = 0; axis < 3; axis++) {
			for(int side = 0; side < 2; side++) {
				bool all = true;
				for(int e : {e1, e2}) {
					for(int c : mc_edge_corners[e]) {
						all = all && mc_corner_offset[c][axis] == side;
					}
				}
				if(all) return true;
			}
		}
		return false;
	};

	for(int cube_case = 0; cube_case < 256; cube_case++) {
		int crossed = 0;
		for(int e = 0; e < 12; e++) {
			int a = mc_edge_corners[e][0], b = mc_edge_corners[e][1];
			if(((cube_case >> a) & 1) != ((cube_case >> b) & 1)) crossed |= 1 << e;
		}
		EXPECT_EQ(cube_edge_flags[cube_case], crossed) << "case " << cube_case;

		const int *row = tri_table[cube_case];
		int used = 0, n = 0;
		std::map<std::pair<int, int>, int> directed;
		while(n < 15 && row[n] != -1) {
			for(int k = 0; k < 3; k++) {
				used |= 1 << row[n + k];
				directed[std::make_pair(row[n + k], row[n + (k + 1) % 3])]++;
			}
			n += 3;
		}
		EXPECT_EQ(row[n], -1) << "case " << cube_case;
		EXPECT_EQ(used, crossed) << "case " << cube_case;
		for(const auto &d : directed) {
			EXPECT_EQ(d.second, 1) << "case " << cube_case;
			if(!directed.count(std::make_pair(d.first.second, d.first.first))) {
				EXPECT_TRUE(on_one_face(d.first.first, d.first.second))
					<< "case " << cube_case << " border " << d.first.first << "-" << d.first.second;
			}
		}
	}
}

// ---- which cells yield a surface ----

// Fields without a crossing yield nothing, and an extraction replaces what
// the mesh held before even when it finds nothing.
TEST(ScalarField, FieldsWithoutCrossingYieldEmptyMeshes)
{
	struct Case { const char *name; unsigned int dim; float value, threshold; };
	const Case cases[] = {
		{"all below", 8, 0.5f, 1.0f},
		{"all at the threshold", 8, 1.0f, 1.0f},
		{"all above", 8, 2.0f, 1.0f},
		{"one grid point", 1, 0.0f, 1.0f},
	};
	ScalarField sphere(12, Vector3(-1, -1, -1), Vector3(1, 1, 1));
	sphere.set_evaluator(inverse_square);

	for(const Case &c : cases) {
		TriMesh mesh;
		sphere.triangulate(&mesh, sphere_threshold, 0, true);
		ASSERT_GT(mesh.get_triangle_array()->get_count(), 0u);

		ScalarField field(c.dim, Vector3(-1, -1, -1), Vector3(1, 1, 1));
		field.set_evaluator(constant_field);
		field.triangulate(&mesh, c.threshold, c.value, true);
		EXPECT_EQ(mesh.get_vertex_array()->get_count(), 0u) << c.name;
		EXPECT_EQ(mesh.get_triangle_array()->get_count(), 0u) << c.name;
	}
}

// Only corner 3 of the single cell of a dimension-2 field lies below: case
// 8, one triangle on edges 11, 3 and 2 in that order, each vertex where the
// values cross the threshold; a value equal to the threshold is outside.
TEST(ScalarField, SingleCornerBelowGivesCaseEight)
{
	ScalarField field(2, Vector3(0, 0, 0), Vector3(2, 2, 2));
	for(int corner = 0; corner < 8; corner++) {
		field.set_value(0, 0, 0, corner, 1.0f);
	}
	// With the threshold 0.7 corner 3 (grid point (0, 0, 0)) is the only one
	// below; corners 7 and 0 give edges 11 and 3 uneven crossings.
	field.set_value(0, 0, 0, 3, 0.5f);
	field.set_value(0, 0, 0, 7, 2.5f);
	field.set_value(0, 0, 0, 0, 0.75f);

	field.clear();
	field.process_cell(0, 0, 0, 0.7f);
	ASSERT_EQ(field.get_triangles().size(), 1u);
	ASSERT_EQ(field.get_vertices().size(), 3u);
	const Triangle &t = field.get_triangles()[0];
	const std::vector<Vertex> &v = field.get_vertices();

	const int edges[3] = {11, 3, 2};
	for(int k = 0; k < 3; k++) {
		EXPECT_EQ(t.v[k], field.get_edge(0, 0, 0, edges[k])) << "edge " << edges[k];
	}
	// Edge 11 from (0, 0, 0) up to (0, 2, 0), values 0.5 to 2.5.
	EXPECT_NEAR(v[t.v[0]].pos.y, 2.0f * 0.2f / 2.0f, 1e-6);
	// Edge 3 from (0, 0, 0) to (0, 0, 2), values 0.5 to 0.75.
	EXPECT_NEAR(v[t.v[1]].pos.z, 2.0f * 0.2f / 0.25f, 1e-6);
	// Edge 2 from (2, 0, 0) to (0, 0, 0), values 1 to 0.5.
	EXPECT_NEAR(v[t.v[2]].pos.x, 2.0f * 0.2f / 0.5f, 1e-6);
	for(int k = 0; k < 3; k++) {
		EXPECT_EQ(v[t.v[k]].normal, Vector3(0, 1, 0));
		EXPECT_EQ(v[t.v[k]].color.a, 1.0f);
	}

	// At exactly the threshold, corner 3 counts as outside like the rest.
	field.set_value(0, 0, 0, 3, 0.7f);
	field.clear();
	field.process_cell(0, 0, 0, 0.7f);
	EXPECT_TRUE(field.get_triangles().empty());
	EXPECT_TRUE(field.get_vertices().empty());
}

// The plane y = 0.5 through the lowest layer of a 3 x 3 x 3 grid: four cells
// meet at the middle edge and pairs of them on the others, and each edge
// gets one vertex for all of them.
TEST(ScalarField, NeighbouringCellsShareEdgeVertices)
{
	ScalarField field(3, Vector3(0, 0, 0), Vector3(2, 2, 2));
	for(int z = 0; z < 3; z++) {
		for(int y = 0; y < 3; y++) {
			for(int x = 0; x < 3; x++) {
				field.set_value(x, y, z, (float)y);
			}
		}
	}
	TriMesh mesh;
	field.triangulate(&mesh, 0.5f, 0, false);

	EXPECT_EQ(mesh.get_vertex_array()->get_count(), 9u);
	EXPECT_EQ(mesh.get_triangle_array()->get_count(), 8u);
	std::set<std::tuple<float, float, float>> positions;
	const Vertex *v = mesh.get_vertex_array()->get_data();
	for(unsigned long i = 0; i < mesh.get_vertex_array()->get_count(); i++) {
		positions.insert(std::make_tuple(v[i].pos.x, v[i].pos.y, v[i].pos.z));
		EXPECT_FLOAT_EQ(v[i].pos.y, 0.5f);
	}
	EXPECT_EQ(positions.size(), 9u);

	// The rising edge at grid point (1, 0, 1) belongs to all four cells,
	// whose two triangles each are made in x-then-z order.
	uint32_t middle = field.get_edge(0, 0, 0, 9);
	ASSERT_NE(middle, NO_EDGE_VERTEX);
	const Triangle *t = mesh.get_triangle_array()->get_data();
	for(int cell = 0; cell < 4; cell++) {
		bool uses = false;
		for(int i = 2 * cell; i < 2 * cell + 2; i++) {
			uses = uses || t[i].v[0] == middle || t[i].v[1] == middle || t[i].v[2] == middle;
		}
		EXPECT_TRUE(uses) << "cell " << cell;
	}
}

// ---- whole surfaces ----

// A sphere gives a closed, consistently wound mesh on the sphere whose
// faces and vertex normals both point inward, toward the larger values; a
// second extraction gives the same mesh, not one added to the first.
TEST(ScalarField, SphereFieldGivesClosedMeshFacingIncreasingValues)
{
	ScalarField field(20, Vector3(-1, -1, -1), Vector3(1, 1, 1));
	field.set_evaluator(inverse_square);
	TriMesh mesh;
	field.triangulate(&mesh, sphere_threshold, 0, true);

	unsigned long nverts = mesh.get_vertex_array()->get_count();
	unsigned long ntris = mesh.get_triangle_array()->get_count();
	ASSERT_GT(ntris, 100u);
	expect_closed_and_oriented(mesh);
	// One sphere: V − E + F = 2 with E = 3F / 2.
	EXPECT_EQ((long)nverts - (long)(3 * ntris / 2) + (long)ntris, 2);

	const Vertex *v = mesh.get_vertex_array()->get_data();
	const Triangle *t = mesh.get_triangle_array()->get_data();
	float step = 2.0f / 19.0f;
	for(unsigned long i = 0; i < nverts; i++) {
		Vector3 inward = sphere_centre - v[i].pos;
		EXPECT_NEAR(inward.length(), sphere_radius, step * 0.1f) << "vertex " << i;
		EXPECT_NEAR(v[i].normal.length(), 1.0f, 1e-5) << "vertex " << i;
		EXPECT_GT(dot_product(v[i].normal, inward.normalized()), 0.99f) << "vertex " << i;
	}
	for(unsigned long i = 0; i < ntris; i++) {
		Vector3 n = face_normal(v, t[i]);
		EXPECT_GT(dot_product(n, v[t[i].v[0]].normal), 0.0f) << "triangle " << i;
	}

	field.triangulate(&mesh, sphere_threshold, 0, true);
	EXPECT_EQ(mesh.get_vertex_array()->get_count(), nverts);
	EXPECT_EQ(mesh.get_triangle_array()->get_count(), ntris);
}

// A sphere whose centre the test moves between extractions.
Vector3 moving_centre;

float moving_sphere(const Vector3 &p, float)
{
	return 1.0f / (p - moving_centre).length_sq();
}

void expect_same_surface(const TriMesh &a, const TriMesh &b)
{
	ASSERT_EQ(a.get_vertex_array()->get_count(), b.get_vertex_array()->get_count());
	ASSERT_EQ(a.get_triangle_array()->get_count(), b.get_triangle_array()->get_count());
	const Vertex *va = a.get_vertex_array()->get_data(), *vb = b.get_vertex_array()->get_data();
	for(unsigned long i = 0; i < a.get_vertex_array()->get_count(); i++) {
		EXPECT_EQ(va[i].pos, vb[i].pos) << "vertex " << i;
	}
	const Triangle *ta = a.get_triangle_array()->get_data(), *tb = b.get_triangle_array()->get_data();
	for(unsigned long i = 0; i < a.get_triangle_array()->get_count(); i++) {
		for(int k = 0; k < 3; k++) EXPECT_EQ(ta[i].v[k], tb[i].v[k]) << "triangle " << i;
	}
}

// A field extracted again (after the surface moved, and after an edge was
// set by hand) gives what a new field gives: no edge vertex of an earlier
// extraction or of set_edge is taken over.
TEST(ScalarField, ReextractionForgetsEarlierEdgeVertices)
{
	ScalarField field(16, Vector3(-1, -1, -1), Vector3(1, 1, 1));
	field.set_evaluator(moving_sphere);
	TriMesh mesh, fresh_mesh;
	moving_centre = Vector3(-0.3f, 0.2f, 0.1f);
	field.triangulate(&mesh, sphere_threshold, 0, false);
	ASSERT_GT(mesh.get_triangle_array()->get_count(), 50u);

	moving_centre = Vector3(0.25f, -0.15f, -0.2f);
	field.triangulate(&mesh, sphere_threshold, 0, false);
	ScalarField fresh(16, Vector3(-1, -1, -1), Vector3(1, 1, 1));
	fresh.set_evaluator(moving_sphere);
	fresh.triangulate(&fresh_mesh, sphere_threshold, 0, false);
	expect_same_surface(mesh, fresh_mesh);

	// Every edge given vertex 0 by hand.
	for(int z = 0; z < 15; z++) {
		for(int y = 0; y < 15; y++) {
			for(int x = 0; x < 15; x++) {
				for(int e = 0; e < 12; e++) field.set_edge(x, y, z, e, 0);
			}
		}
	}
	field.triangulate(&mesh, sphere_threshold, 0, false);
	expect_same_surface(mesh, fresh_mesh);
}

// Where the vertex normals come from: the normal function when there is
// one, central differences of the field otherwise, the mesh when neither
// function exists, and nowhere when they are not asked for.
TEST(ScalarField, NormalSources)
{
	TriMesh mesh;
	ScalarField field(10, Vector3(-1, -1, -1), Vector3(1, 1, 1));
	field.set_evaluator(inverse_square);

	field.set_normal_evaluator(fixed_normal);
	field.triangulate(&mesh, sphere_threshold, 0, true);
	const Vertex *v = mesh.get_vertex_array()->get_data();
	ASSERT_GT(mesh.get_vertex_array()->get_count(), 0u);
	EXPECT_EQ(v[0].normal, Vector3(0, 0, 1));

	field.triangulate(&mesh, sphere_threshold, 0, false);
	v = mesh.get_vertex_array()->get_data();
	EXPECT_EQ(v[0].normal, Vector3(0, 1, 0));

	field.set_normal_evaluator(0);
	field.triangulate(&mesh, sphere_threshold, 0, true);
	v = mesh.get_vertex_array()->get_data();
	Vector3 want = field.def_eval_normals(v[0].pos, 0);
	EXPECT_EQ(v[0].normal, want);
	EXPECT_GT(dot_product(want, (sphere_centre - v[0].pos).normalized()), 0.99f);

	// Without any function the values stay as evaluated last, and the
	// normals come from the triangles: still inward.
	field.set_evaluator(0);
	field.triangulate(&mesh, sphere_threshold, 0, true);
	v = mesh.get_vertex_array()->get_data();
	ASSERT_GT(mesh.get_vertex_array()->get_count(), 0u);
	for(unsigned long i = 0; i < mesh.get_vertex_array()->get_count(); i++) {
		EXPECT_GT(dot_product(v[i].normal, (sphere_centre - v[i].pos).normalized()), 0.8f) << i;
	}
}

// The central-difference normal is the unit gradient; it is zero without a
// field function or where the field is flat, never a non-finite vector.
TEST(ScalarField, CentralDifferenceNormal)
{
	ScalarField field(5, Vector3(-1, -1, -1), Vector3(1, 1, 1));
	EXPECT_EQ(field.def_eval_normals(Vector3(0.3f, 0, 0), 0), Vector3(0, 0, 0));

	field.set_evaluator(slope);
	Vector3 n = field.def_eval_normals(Vector3(0.3f, -0.2f, 0.1f), 0);
	Vector3 want = Vector3(2, 1, 0).normalized();
	EXPECT_NEAR(n.x, want.x, 1e-5);
	EXPECT_NEAR(n.y, want.y, 1e-5);
	EXPECT_NEAR(n.z, want.z, 1e-5);

	field.set_evaluator(constant_field);
	EXPECT_EQ(field.def_eval_normals(Vector3(0.3f, 0, 0), 0.5f), Vector3(0, 0, 0));
}

// A grid point at a pole of the field (an infinite value) still gives
// finite vertices and normals.
TEST(ScalarField, InfiniteValuesGiveFiniteVertices)
{
	ScalarField field(5, Vector3(-1, -1, -1), Vector3(1, 1, 1));
	field.set_evaluator(inverse_square_at_origin);
	TriMesh mesh;
	// Neighbours of the origin are 0.5 away (value 4): the surface lies
	// between them and the pole.
	field.triangulate(&mesh, 8.0f, 0, true);
	ASSERT_GT(mesh.get_triangle_array()->get_count(), 0u);
	EXPECT_TRUE(isinf(field.get_value(2, 2, 2)));
	const Vertex *v = mesh.get_vertex_array()->get_data();
	for(unsigned long i = 0; i < mesh.get_vertex_array()->get_count(); i++) {
		EXPECT_TRUE(all_finite(v[i].pos)) << "vertex " << i;
		EXPECT_TRUE(all_finite(v[i].normal)) << "vertex " << i;
	}
	expect_closed_and_oriented(mesh);
}

// ---- grid bookkeeping ----

TEST(ScalarField, GridAccessAndBadNumbers)
{
	ScalarField empty;
	EXPECT_EQ(empty.get_dimensions(), 0u);
	EXPECT_EQ(empty.get_from(), Vector3(0, 0, 0));

	ScalarField field(4, Vector3(-3, 0, 0), Vector3(3, 3, 6));
	EXPECT_EQ(field.get_cell_size(), Vector3(2, 1, 2));
	EXPECT_EQ(field.get_position(1, 2, 3), Vector3(-1, 2, 6));
	// Corner 5 of cell (1, 1, 1) is grid point (2, 2, 2).
	EXPECT_EQ(field.get_position(1, 1, 1, 5), Vector3(1, 2, 4));
	field.set_value(2, 2, 2, 7.0f);
	EXPECT_EQ(field.get_value(1, 1, 1, 5), 7.0f);

	EXPECT_EQ(field.get_value(1, 1, 1, 8), 0.0f);
	EXPECT_EQ(field.get_position(1, 1, 1, -1), Vector3(0, 0, 0));
	field.set_value(1, 1, 1, 9, 3.0f);
	EXPECT_EQ(field.get_edge(0, 0, 0, 12), 0u);
	field.set_edge(0, 0, 0, 12, 5);
	for(int e = 0; e < 12; e++) {
		EXPECT_EQ(field.get_edge(0, 0, 0, e), NO_EDGE_VERTEX) << "edge " << e;
	}

	// The dimension changes alone; the cell size waits for set_from_to.
	field.set_dimensions(7);
	EXPECT_EQ(field.get_cell_size(), Vector3(2, 1, 2));
	field.set_from_to(Vector3(0, 0, 0), Vector3(6, 6, 6));
	EXPECT_EQ(field.get_cell_size(), Vector3(1, 1, 1));

	LogCapture log;
	EXPECT_FALSE(field.set_dimensions(2000));
	EXPECT_EQ(field.get_dimensions(), 0u);
	EXPECT_TRUE(log.contains("E: scalar field: dimension 2000 is too large"));
}

}  // namespace
