// The mesh generators: vertex and triangle counts of every shape, where the
// vertices lie, and that faces wind the way their normals point.
#include <math.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/curves.h"
#include "math/vmath.h"
#include "quelmar/gen_geom.h"
#include "quelmar/teapot_data.h"
#include "quelmar/trimesh.h"

namespace {

// Counts are read from the mesh's arrays, because the tests check the generators through TriMesh
// only.
unsigned long vcount(const TriMesh &m) { return m.get_vertex_array()->get_count(); }
unsigned long tcount(const TriMesh &m) { return m.get_triangle_array()->get_count(); }

// The edge cross product (v1 - v0) x (v2 - v0) is not normalised. Its length is twice the
// triangle's area, so it is near zero for a triangle with collapsed corners. It points toward a
// viewer who sees the corners counter-clockwise.
Vector3 face_normal(const TriMesh &m, unsigned long i)
{
	const Vertex *v = m.get_vertex_array()->get_data();
	const Triangle &t = m.get_triangle_array()->get_data()[i];
	return cross_product(v[t.v[1]].pos - v[t.v[0]].pos, v[t.v[2]].pos - v[t.v[0]].pos);
}

// Every triangle with an area winds the way the vertex normals of its
// corners point (counter-clockwise seen from the front), and every index is
// in range.
void expect_winding_follows_normals(const TriMesh &m, const std::string &what)
{
	const Vertex *v = m.get_vertex_array()->get_data();
	const Triangle *t = m.get_triangle_array()->get_data();
	// Counts every disagreeing corner over all triangles instead of stopping, so one failure
	// reports the total.
	int wrong = 0;
	for(unsigned long i = 0; i < tcount(m); i++) {
		for(int k = 0; k < 3; k++) {
			// ASSERT_LT in a void helper returns from the helper only; the calling test goes on.
			ASSERT_LT(t[i].v[k], vcount(m)) << what;
		}
		Vector3 n = face_normal(m, i);
		if(n.length() < 1e-6f) continue;  // a pole
		for(int k = 0; k < 3; k++) {
			// A dot product of exactly zero also counts as wrong, so a vertex normal lying in the
			// face's plane fails.
			if(dot_product(n, v[t[i].v[k]].normal) <= 0.0f) wrong++;
		}
	}
	EXPECT_EQ(wrong, 0) << what;
}

// A curve through the given points.
struct Profile {
	CatmullRomSpline curve;
	explicit Profile(std::vector<Vector3> pts)
	{
		for(const Vector3 &p : pts) {
			curve.add_control_point(p);
		}
	}
};

TEST(GenGeomTest, VertexAndTriangleCounts)
{
	Profile wall({Vector3(1, -1, 0), Vector3(1, 1, 0)});
	Profile ring({Vector3(1, 0, 0), Vector3(0, 0, 1), Vector3(-1, 0, 0), Vector3(0, 0, -1)});
	Vector3 points[] = {Vector3(0.5f, 0, 0), Vector3(1, 1, 0), Vector3(0.5f, 2, 0)};
	Vector3 flat_cp[16];
	for(int i = 0; i < 16; i++) {
		flat_cp[i] = Vector3((float)(i % 4), 0, (float)(i / 4));
	}

	// Worked counts from the table: a plane or landscape with subdivision s has (s+2)^2 vertices
	// and 2(s+1)^2 triangles (s = 3: 25 and 32). A cube has six times that (s = 1: 54 and 48). A
	// sphere with s has (4s+1)(2s+1) vertices (s = 3: 13 x 7 = 91). A torus has (4s+1)^2. Each
	// teapot patch has a (2s+1)^2 grid (s = 3: 49 vertices, 2 x 6 x 6 = 72 triangles), times 32
	// patches. The 2-slice capped cylinder expects the same counts as the 3-slice one.
	struct Case {
		const char *what;
		std::function<void(TriMesh*)> make;
		unsigned long verts, tris;
	} cases[] = {
		{"plane 0", [](TriMesh *m) { create_plane(m, Vector3(0, 0, -1), Vector2(1, 1), 0); }, 4, 2},
		{"plane 3", [](TriMesh *m) { create_plane(m, Vector3(0, 1, 0), Vector2(1, 1), 3); }, 25, 32},
		{"cube 0", [](TriMesh *m) { create_cube(m, 1, 0); }, 24, 12},
		{"cube 1", [](TriMesh *m) { create_cube(m, 1, 1); }, 54, 48},
		{"sphere 1", [](TriMesh *m) { create_sphere(m, 1, 1); }, 15, 16},
		{"sphere 3", [](TriMesh *m) { create_sphere(m, 1, 3); }, 91, 144},
		{"torus 1", [](TriMesh *m) { create_torus(m, 0.25f, 1, 1); }, 25, 32},
		{"torus 2", [](TriMesh *m) { create_torus(m, 0.25f, 1, 2); }, 81, 128},
		{"cylinder 8x2", [](TriMesh *m) { create_cylinder(m, 1, 2, false, 8, 2); }, 36, 48},
		{"cylinder caps 3x0", [](TriMesh *m) { create_cylinder(m, 1, 2, true, 3, 0); }, 18, 12},
		{"cylinder caps 2x0", [](TriMesh *m) { create_cylinder(m, 1, 2, true, 2, 0); }, 18, 12},
		{"revolution 5x4", [&](TriMesh *m) { create_revolution(m, wall.curve, 5, 4); }, 25, 40},
		{"revolution 2x0", [&](TriMesh *m) { create_revolution(m, wall.curve, 2, 0); }, 6, 6},
		{"revolution points", [&](TriMesh *m) { create_revolution(m, points, 3, 6, 8); }, 54, 96},
		{"extrusion 6x1", [&](TriMesh *m) { create_extrusion(m, ring.curve, wall.curve, 6, 1, 1, 1); }, 21, 24},
		{"landscape 4", [](TriMesh *m) { create_landscape(m, Vector2(10, 10), 4, 2, 10, 1, 7); }, 36, 50},
		{"patch 2", [&](TriMesh *m) { create_bezier_patch(m, flat_cp, 2); }, 25, 32},
		{"teapot 1", [](TriMesh *m) { create_teapot(m, 1, 1); }, 288, 256},
		{"teapot 3", [](TriMesh *m) { create_teapot(m, 1, 3); }, 32 * 49, 32 * 72},
	};
	for(const Case &c : cases) {
		TriMesh mesh;
		c.make(&mesh);
		EXPECT_EQ(vcount(mesh), c.verts) << c.what;
		EXPECT_EQ(tcount(mesh), c.tris) << c.what;
		// Every shape in the table gets the index range check, including the ones the winding
		// tests do not cover.
		for(unsigned long i = 0; i < tcount(mesh); i++) {
			for(int k = 0; k < 3; k++) {
				ASSERT_LT(mesh.get_triangle_array()->get_data()[i].v[k], vcount(mesh)) << c.what;
			}
		}
	}

	// A generator replaces what the mesh held.
	TriMesh reused;
	// Generating twice into the same mesh must not accumulate: the count after two teapots equals
	// the count after one.
	create_teapot(&reused, 1, 1);
	create_teapot(&reused, 1, 1);
	EXPECT_EQ(vcount(reused), 288u);
	create_sphere(&reused, 1, 1);
	EXPECT_EQ(vcount(reused), 15u);
}

TEST(GenGeomTest, PlaneFacesItsNormal)
{
	TriMesh front;
	// A 100 x 100 plane facing -z is centred on the origin. Vertices run row by row from the
	// top-left corner (-50, 50), and texture v is 1 on the top row.
	create_plane(&front, Vector3(0, 0, -1), Vector2(100, 100), 0);
	const Vertex *v = front.get_vertex_array()->get_data();
	EXPECT_EQ(v[0].pos, Vector3(-50, 50, 0));
	EXPECT_EQ(v[1].pos, Vector3(50, 50, 0));
	EXPECT_EQ(v[2].pos, Vector3(-50, -50, 0));
	EXPECT_EQ(v[3].pos, Vector3(50, -50, 0));
	EXPECT_EQ(v[0].tex[0].u, 0.0f);
	EXPECT_EQ(v[0].tex[0].v, 1.0f);
	EXPECT_EQ(v[3].tex[1].u, 1.0f);
	EXPECT_EQ(v[3].tex[1].v, 0.0f);

	Vector3 normals[] = {Vector3(0, 0, -1), Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(-1, 0, 0),
		Vector3(0, 1, 0), Vector3(0, -1, 0), Vector3(1, 2, 3)};
	for(const Vector3 &n : normals) {
		TriMesh plane;
		create_plane(&plane, n, Vector2(3, 2), 2);
		// The normals include the non-unit (1, 2, 3), so the check compares against the normalised
		// direction.
		Vector3 unit = n.normalized();
		const Vertex *pv = plane.get_vertex_array()->get_data();
		float extent = 0.0f;
		for(unsigned long i = 0; i < vcount(plane); i++) {
			// Every vertex must lie in the plane through the origin perpendicular to n.
			EXPECT_NEAR(dot_product(pv[i].pos, unit), 0.0f, 1e-5f) << n;
			EXPECT_NEAR((pv[i].normal - unit).length(), 0.0f, 1e-5f) << n;
			extent = fmaxf(extent, pv[i].pos.length());
		}
		// The farthest vertex is a corner of the 3 x 2 rectangle, at half-diagonal sqrt(1.5^2 +
		// 1^2) = sqrt(3.25), about 1.803, for every normal.
		EXPECT_NEAR(extent, sqrtf(1.5f * 1.5f + 1.0f), 1e-5f) << n;
		expect_winding_follows_normals(plane, "plane");
	}
}

TEST(GenGeomTest, ClosedShapesWindOutwards)
{
	TriMesh cube, sphere, torus, cyl, rev;
	// A cube of size 2 puts its faces at +-1, which the loop below checks.
	create_cube(&cube, 2, 1);
	create_sphere(&sphere, 3, 4);
	create_torus(&torus, 0.5f, 2, 3);
	create_cylinder(&cyl, 1.5f, 4, true, 7, 2);
	Profile wall({Vector3(1, -1, 0), Vector3(1.5f, 0, 0), Vector3(1, 1, 0)});
	create_revolution(&rev, wall.curve, 9, 6);

	expect_winding_follows_normals(cube, "cube");
	expect_winding_follows_normals(sphere, "sphere");
	expect_winding_follows_normals(torus, "torus");
	expect_winding_follows_normals(cyl, "cylinder");
	expect_winding_follows_normals(rev, "revolution");

	for(unsigned long i = 0; i < vcount(cube); i++) {
		const Vertex &v = cube.get_vertex_array()->get_data()[i];
		// The largest absolute coordinate is 1 for any point on a face of that cube.
		float far = fmaxf(fabsf(v.pos.x), fmaxf(fabsf(v.pos.y), fabsf(v.pos.z)));
		EXPECT_FLOAT_EQ(far, 1.0f);
		// A positive dot product means the normal points away from the centre.
		EXPECT_GT(dot_product(v.normal, v.pos), 0.0f);
	}
	for(unsigned long i = 0; i < vcount(sphere); i++) {
		const Vertex &v = sphere.get_vertex_array()->get_data()[i];
		EXPECT_NEAR(v.pos.length(), 3.0f, 1e-5f);
		// On a sphere of radius 3 centred at the origin, 3 times a unit outward normal equals the
		// position.
		EXPECT_NEAR((v.normal * 3.0f - v.pos).length(), 0.0f, 1e-5f);
	}
	// Vertex 0 is the top pole, at y = radius.
	EXPECT_NEAR(sphere.get_vertex_array()->get_data()[0].pos.y, 3.0f, 1e-5f);
	for(unsigned long i = 0; i < vcount(torus); i++) {
		const Vector3 &p = torus.get_vertex_array()->get_data()[i].pos;
		// This is the distance from the ring circle of radius 2 in the xz plane. For every vertex
		// it must equal the tube radius of 0.5.
		float ring = sqrtf(p.x * p.x + p.z * p.z) - 2.0f;
		EXPECT_NEAR(sqrtf(ring * ring + p.y * p.y), 0.5f, 1e-5f);
	}
	for(unsigned long i = 0; i < vcount(cyl); i++) {
		const Vertex &v = cyl.get_vertex_array()->get_data()[i];
		// A height of 4 and a radius of 1.5 bound every vertex, including those on the caps.
		EXPECT_LE(fabsf(v.pos.y), 2.0f + 1e-5f);
		EXPECT_LE(sqrtf(v.pos.x * v.pos.x + v.pos.z * v.pos.z), 1.5f + 1e-5f);
	}
	// The profile's widest point sits at y = 0.
	for(unsigned long i = 0; i < vcount(rev); i++) {
		const Vertex &v = rev.get_vertex_array()->get_data()[i];
		// Only vertices on the y = 0 row are checked. Here the profile passes through (1.5, 0),
		// and the normal must be horizontal.
		if(fabsf(v.pos.y) < 1e-4f) {
			EXPECT_NEAR(sqrtf(v.pos.x * v.pos.x + v.pos.z * v.pos.z), 1.5f, 1e-3f);
			EXPECT_NEAR(v.normal.y, 0.0f, 1e-3f);
		}
	}
}

TEST(GenGeomTest, RevolutionThroughTheAxisHasFiniteNormals)
{
	// A hemisphere-like profile that starts on the axis.
	Profile dome({Vector3(0, 1, 0), Vector3(0.7f, 0.7f, 0), Vector3(1, 0, 0)});
	TriMesh mesh;
	// The profile's first point has radius zero, so the vertices from that row sit on the axis and
	// form collapsed triangles there.
	create_revolution(&mesh, dome.curve, 8, 6);
	for(unsigned long i = 0; i < vcount(mesh); i++) {
		const Vector3 &n = mesh.get_vertex_array()->get_data()[i].normal;
		// ASSERT stops at the first non-finite normal and reports its vertex index.
		ASSERT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z)) << i;
		EXPECT_NEAR(n.length(), 1.0f, 1e-3f) << i;
	}
	// The profile runs down from the pole, so the normals face inwards.
	EXPECT_LT(mesh.get_vertex_array()->get_data()[0].normal.y, -0.85f);
	expect_winding_follows_normals(mesh, "dome");
}

TEST(GenGeomTest, ExtrusionIsOneUnitTallWithWeldedSeam)
{
	Profile ring({Vector3(1, 0, 0), Vector3(0, 0, 1), Vector3(-1, 0, 0), Vector3(0, 0, -1)});
	TriMesh mesh;
	// Worked layout: 6 slices give rows of 7 vertices, the seventh repeating the first with u = 1.
	// Two stacks give 4 rows, at heights 0, 1/3, 2/3 and 1.
	create_extrusion(&mesh, ring.curve, ring.curve, 6, 2, 1, 1);
	const Vertex *v = mesh.get_vertex_array()->get_data();
	int row = 7;
	for(int r = 0; r < 4; r++) {
		EXPECT_FLOAT_EQ(v[r * row].pos.y, r / 3.0f);
		EXPECT_EQ(v[r * row].pos, v[r * row + 6].pos);
		EXPECT_EQ(v[r * row].normal, v[r * row + 6].normal) << "seam shares one normal";
		EXPECT_FLOAT_EQ(v[r * row + 6].tex[0].u, 1.0f);
	}
}

TEST(GenGeomTest, LandscapeSeedsAndHeights)
{
	// Builds a 20 x 10 landscape and returns the height of each vertex, so runs with different
	// seeds can be compared.
	auto heights = [](int seed, int iterations) {
		TriMesh mesh;
		create_landscape(&mesh, Vector2(20, 10), 8, 3, iterations, 0.5f, seed);
		std::vector<float> h;
		for(unsigned long i = 0; i < vcount(mesh); i++) {
			h.push_back(mesh.get_vertex_array()->get_data()[i].pos.y);
		}
		return h;
	};

	std::vector<float> a = heights(42, 20), b = heights(42, 20);
	EXPECT_EQ(a, b);
	// With seed -1, two calls are expected to give different terrain.
	std::vector<float> c = heights(-1, 20), d = heights(-1, 20);
	EXPECT_NE(c, d);
	EXPECT_NE(a, heights(43, 20));

	float lo = a[0], hi = a[0];
	for(float h : a) {
		lo = fminf(lo, h);
		hi = fmaxf(hi, h);
	}
	// After 20 iterations the heights are expected to span exactly 0 to 3, the fourth argument.
	EXPECT_FLOAT_EQ(lo, 0.0f);
	EXPECT_FLOAT_EQ(hi, 3.0f);

	// With zero iterations every height is expected to be 0.
	for(float h : heights(5, 0)) {
		EXPECT_EQ(h, 0.0f) << "no faults: flat, not NaN";
	}
}

TEST(GenGeomTest, BezierPatchesInterpolateTheirCorners)
{
	// A bowl-shaped patch over the unit square in xz.
	Vector3 cp[16];
	for(int i = 0; i < 16; i++) {
		int r = i / 4, c = i % 4;
		// The four inner control points are lowered to -1 and the twelve on the border stay at 0,
		// which makes a bowl.
		bool inner = (r == 1 || r == 2) && (c == 1 || c == 2);
		cp[i] = Vector3(c / 3.0f, inner ? -1.0f : 0.0f, r / 3.0f);
	}
	TriMesh patch;
	create_bezier_patch(&patch, cp, 2);
	const Vertex *v = patch.get_vertex_array()->get_data();
	// Subdivision 2 gives a 5 x 5 grid, so vertices 0, 4, 20 and 24 are the corners and vertex 12
	// is the centre. A Bezier patch passes through its four corner control points.
	EXPECT_EQ(v[0].pos, cp[0]);
	EXPECT_EQ(v[4].pos, cp[3]);
	EXPECT_EQ(v[20].pos, cp[12]);
	EXPECT_EQ(v[24].pos, cp[15]);
	// At u = v = 0.5 each inner row and column carries a weight of 3/8 + 3/8 = 0.75. The centre
	// height is therefore -(0.75 x 0.75) = -0.5625.
	EXPECT_LT(v[12].pos.y, -0.5f);
	EXPECT_NEAR(v[12].normal.length(), 1.0f, 1e-5f);
	EXPECT_FLOAT_EQ(v[24].tex[0].u, 1.0f);
	EXPECT_FLOAT_EQ(v[24].tex[0].v, 0.0f);
	expect_winding_follows_normals(patch, "patch");

	// Four two-segment splines make two patches, appended to what is there.
	BezierSpline rows[4];
	// Each row has 8 control points, so each spline has two cubic segments.
	for(int r = 0; r < 4; r++) {
		for(int i = 0; i < 8; i++) {
			rows[r].add_control_point(Vector3((float)i, 0, (float)r));
		}
	}
	TriMesh two;
	create_bezier_patch(&two, cp, 1);
	create_bezier_patch(&two, rows[0], rows[1], rows[2], rows[3], 1);
	// Worked totals: the first call adds one patch at subdivision 1, with 9 vertices and 8
	// triangles. The spline call adds two more patches, 18 and 16. That makes 27 and 24, so these
	// calls append rather than replace.
	EXPECT_EQ(vcount(two), 27u);
	EXPECT_EQ(tcount(two), 24u);
}

TEST(GenGeomTest, TeapotStandsUpright)
{
	TriMesh pot;
	create_teapot(&pot, 2, 4);
	VertexStats st = pot.get_vertex_stats();
	EXPECT_NEAR(st.ymin, 0.0f, 1e-5f);
	// Scale 2 doubles every coordinate, so a knob at 3.15 ends at 6.3.
	EXPECT_NEAR(st.ymax, 6.3f, 1e-4f);  // the lid's knob at 3.15
	EXPECT_LT(st.xmin, -5.0f);           // the handle
	EXPECT_GT(st.xmax, 6.0f);            // the spout

	// Around the belly, away from handle and spout, normals point out.
	const Vertex *v = pot.get_vertex_array()->get_data();
	int checked = 0;
	for(unsigned long i = 0; i < vcount(pot); i++) {
		Vector3 radial(v[i].pos.x, 0, v[i].pos.z);
		// Keeps vertices near height 2.7 and farther than 3.9 from the y axis. Requiring |z| > 1
		// leaves out the handle and spout, which reach along x as xmin and xmax show.
		if(fabsf(v[i].pos.y - 2.7f) < 0.3f && radial.length() > 3.9f && fabsf(v[i].pos.z) > 1.0f) {
			EXPECT_GT(dot_product(v[i].normal, radial.normalized()), 0.8f) << v[i].pos;
			checked++;
		}
	}
	// Makes sure the filter selected enough vertices for the check to mean something.
	EXPECT_GT(checked, 8);
}

TEST(GenGeomTest, TeapotDataIsSymmetric)
{
	// Rim, body, lid and bottom come in quarter turns about z; handle and
	// spout in mirrored pairs about y = 0, each row reversed.
	auto point = [](unsigned int index) {
		// Indices in teapot_patches start at 1, so the vertex table is read at index - 1.
		const float *p = teapot_vertices[index - 1];
		return Vector3(p[0], p[1], p[2]);
	};
	// These are the zero-based first patches of each group of four quarter turns.
	int quarters[] = {0, 4, 8, 20, 24, 28};
	for(int first : quarters) {
		for(int p = first; p < first + 4; p++) {
			// Each patch is compared with the next in its group, and the last wraps back to the
			// first.
			int q = p + 1 < first + 4 ? p + 1 : first;
			bool cw = true, ccw = true;
			for(int k = 0; k < 16; k++) {
				Vector3 a = point(teapot_patches[p][k]), b = point(teapot_patches[q][k]);
				// The two flags test the two quarter-turn directions about z, (x, y) -> (y, -x)
				// and (x, y) -> (-y, x). A direction passes only if all 16 points agree with it.
				cw = cw && b == Vector3(a.y, -a.x, a.z);
				ccw = ccw && b == Vector3(-a.y, a.x, a.z);
			}
			EXPECT_TRUE(cw || ccw) << "patches " << p + 1 << " and " << q + 1;
		}
	}
	int mirrored[] = {12, 14, 16, 18};
	for(int p : mirrored) {
		for(int k = 0; k < 16; k++) {
			// (k / 4) * 4 + 3 - k % 4 reverses the order within a row of four. For example k = 1
			// maps to 2, and k = 4 maps to 7.
			Vector3 a = point(teapot_patches[p][(k / 4) * 4 + 3 - k % 4]);
			Vector3 b = point(teapot_patches[p + 1][k]);
			// p + 2 is the one-based number of the second patch of the pair.
			EXPECT_EQ(b, Vector3(a.x, -a.y, a.z)) << "patch " << p + 2 << " point " << k;
		}
	}
	for(int p = 0; p < TEAPOT_PATCH_COUNT; p++) {
		for(int k = 0; k < 16; k++) {
			// These bounds guarantee that point() never reads outside teapot_vertices.
			EXPECT_GE(teapot_patches[p][k], 1u);
			EXPECT_LE(teapot_patches[p][k], (unsigned int)TEAPOT_VERTEX_COUNT);
		}
	}
}

}  // namespace
