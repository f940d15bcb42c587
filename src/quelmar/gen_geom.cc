/*
 * Builds triangle meshes: planes, cubes, spheres, tori, cylinders, surfaces of revolution,
 * extrusions, random landscapes, Bezier patches and the teapot. Each generator fills local vertex
 * and triangle vectors, joins them by index through split_grid or split_side, and hands them to
 * the mesh with set_mesh, which replaces its content. Compound shapes build parts into temporary
 * meshes and append them with join_tri_mesh. The landscape, extrusion and teapot run
 * calculate_normals on the mesh after its data is set.
 */
#include "quelmar/gen_geom.h"

#include <float.h>
#include <math.h>
#include <stdlib.h>
#include <time.h>

#include <vector>

#include "math/vmath.h"
#include "quelmar/teapot_data.h"

namespace {

// A white vertex with (u, v) in both coordinate sets.
Vertex make_vertex(const Vector3 &pos, const Vector3 &normal, float u, float v)
{
	// Fills both coordinate sets with (u, v) and then sets the normal.
	Vertex vert(pos, u, v);
	vert.normal = normal;
	return vert;
}

Vector3 unit_or_zero(const Vector3 &v)
{
	float len = v.length();
	// A zero vector stays zero instead of being divided by a zero length.
	return len > 0.0f ? v * (1.0f / len) : Vector3();
}

Matrix4x4 rotation_x(float angle)
{
	// Rotations about one axis, built by set_rotation from an angle vector with the other two
	// angles at 0.
	Matrix4x4 m;
	m.set_rotation(Vector3(angle, 0.0f, 0.0f));
	return m;
}

Matrix4x4 rotation_y(float angle)
{
	Matrix4x4 m;
	m.set_rotation(Vector3(0.0f, angle, 0.0f));
	return m;
}

Matrix4x4 rotation_z(float angle)
{
	Matrix4x4 m;
	m.set_rotation(Vector3(0.0f, 0.0f, angle));
	return m;
}

// The two triangles of every cell of a grid of cells_x by cells_y cells and
// row_len vertices per row, starting at vertex base.
void split_grid(std::vector<Triangle> *tris, int cells_x, int cells_y, int row_len,
		unsigned int base = 0)
{
	for(int r = 0; r < cells_y; r++) {
		for(int c = 0; c < cells_x; c++) {
			// For row_len 3, cell (0, 0) gives triangles (0, 1, 4) and (0, 4, 3): a, the vertex
			// after it, and the two in the next row.
			unsigned int a = base + r * row_len + c;
			unsigned int w = row_len;
			tris->push_back(Triangle(a, a + 1, a + w + 1));
			tris->push_back(Triangle(a, a + w + 1, a + w));
		}
	}
}

// Hands the arrays to the mesh; empty arrays still replace its content.
void set_mesh(TriMesh *mesh, std::vector<Vertex> &verts, std::vector<Triangle> &tris)
{
	// The counts are taken first, and one extra element is pushed to each vector so that data()
	// points at storage even when a vector was empty; the extra element is not counted.
	unsigned long vcount = verts.size(), tcount = tris.size();
	verts.push_back(Vertex());
	tris.push_back(Triangle());
	mesh->set_data(verts.data(), vcount, tris.data(), tcount);
}

// The side of a cylinder or extrusion: bands rows of ring_len + 1 vertices
// each, joined band by band.
void split_side(std::vector<Triangle> *tris, int ring_len, int bands)
{
	for(int b = 0; b < bands; b++) {
		for(int i = 0; i < ring_len; i++) {
			// w is the vertex directly above v in the next row. With ring_len 3, band 0, i 0 gives
			// (4, 1, 5) and (4, 0, 1).
			unsigned int v = b * (ring_len + 1) + i;
			unsigned int w = v + ring_len + 1;
			tris->push_back(Triangle(w, v + 1, w + 1));
			tris->push_back(Triangle(w, v, v + 1));
		}
	}
}

}  // namespace

void create_plane(TriMesh *mesh, const Vector3 &normal, const Vector2 &size, int subdiv)
{
	// A negative subdiv counts as 0: one cell, four vertices and two triangles.
	if(subdiv < 0) subdiv = 0;
	int n = subdiv + 1;     // cells per side
	int w = subdiv + 2;     // vertices per side

	std::vector<Vertex> verts;
	verts.reserve(w * w);
	for(int i = 0; i < w; i++) {
		for(int j = 0; j < w; j++) {
			float u = (float)j / (float)n;
			float v = (float)i / (float)n;
			Vector3 pos((u - 0.5f) * size.x, (0.5f - v) * size.y, 0.0f);
			// Row 0 is the top edge (y at +size.y/2), so its texture v is 1.
			verts.push_back(make_vertex(pos, Vector3(0, 0, -1), u, 1.0f - v));
		}
	}

	std::vector<Triangle> tris;
	tris.reserve(2 * n * n);
	split_grid(&tris, n, n, w);

	// Built facing −z; turn it so that −z goes to the normal.
	Vector3 k = normal.length_sq() > 0.0f ? -normal.normalized() : Vector3(0, 0, 1);
	Vector3 i, j;
	// Starts from the x axis unless k nearly lies along it, then from y. Two cross products make
	// i, j and k perpendicular; for a normal of (0, 1, 0) they give i (1, 0, 0) and j (0, 0, 1).
	if(fabsf(dot_product(k, Vector3(1, 0, 0))) < 1.0f - 0.0001f) {
		i = Vector3(1, 0, 0);
		j = cross_product(k, i);
		i = cross_product(j, k);
	} else {
		j = Vector3(0, 1, 0);
		i = cross_product(j, k);
		j = cross_product(k, i);
	}
	// i and j come out shortened by the sine of the angle between k and the
	// axis they started from; unit axes keep the plane its size.
	Matrix3x3 rot = Basis(i.normalized(), j.normalized(), k).create_rotation_matrix();
	for(size_t v = 0; v < verts.size(); v++) {
		verts[v].pos.transform(rot);
		verts[v].normal.transform(rot);
	}

	set_mesh(mesh, verts, tris);
}

void create_cube(TriMesh *mesh, float size, int subdiv)
{
	static const Vector3 normals[6] = {
		Vector3(0, 0, -1), Vector3(1, 0, 0), Vector3(0, 0, 1),
		Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, -1, 0)
	};

	for(int f = 0; f < 6; f++) {
		TriMesh face;
		// The first face replaces the mesh's content, dropping anything it held before; the other
		// five are built apart and appended.
		TriMesh *target = f == 0 ? mesh : &face;
		create_plane(target, normals[f], Vector2(size, size), subdiv);

		Matrix4x4 offset;
		// Each face moves out along its own normal by half the edge, so the six meet at the cube's
		// edges.
		offset.set_translation(normals[f] * (size / 2.0f));
		target->apply_xform(offset);

		if(f > 0) join_tri_mesh(mesh, mesh, &face);
	}
}

void create_sphere(TriMesh *mesh, float radius, int subdiv)
{
	// subdiv 1 gives 4 segments around and 2 bands: 3 rows of 5 vertices and 16 triangles.
	int s = subdiv < 1 ? 1 : subdiv;
	int around = 4 * s;     // segments around the y axis
	int bands = 2 * s;      // from pole to pole
	int row_len = around + 1;

	std::vector<Vertex> verts;
	verts.reserve((bands + 1) * row_len);
	for(int i = 0; i <= bands; i++) {
		// Row i tips the up axis by i/bands of a half turn, so the first and last rows lie at the
		// poles, each as around+1 coincident vertices with different u.
		Matrix4x4 tilt = rotation_x(-(float)i * pi / (float)bands);
		Vector3 meridian = Vector3(0, 1, 0).transformed(tilt);
		for(int j = 0; j <= around; j++) {
			// Column around repeats column 0 with u 1, so the texture wraps without a jump; a unit
			// direction serves as the normal and, scaled by radius, as the position.
			Vector3 n = meridian.transformed(rotation_y(-(float)j * two_pi / (float)around));
			float u = (float)j / (float)around;
			float v = (float)i / (float)bands;
			verts.push_back(make_vertex(n * radius, n, u, 1.0f - v));
		}
	}

	std::vector<Triangle> tris;
	tris.reserve(2 * around * bands);
	split_grid(&tris, around, bands, row_len);

	set_mesh(mesh, verts, tris);
}

void create_torus(TriMesh *mesh, float tube_radius, float ring_radius, int subdiv)
{
	// Always a multiple of 4 segments, both around the tube and around the ring.
	int n = 4 * (subdiv < 1 ? 1 : subdiv);
	int w = n + 1;

	// The tube's cross-section: a circle in the xy plane around
	// (ring_radius, 0, 0), starting at its top.
	std::vector<Vector3> profile(w), profile_normal(w);
	for(int i = 0; i <= n; i++) {
		float t = (float)i / (float)n;
		profile_normal[i] = Vector3(0, 1, 0).transformed(rotation_z(t * two_pi));
		profile[i] = profile_normal[i] * tube_radius + Vector3(ring_radius, 0, 0);
	}

	std::vector<Vertex> verts;
	verts.reserve(w * w);
	for(int j = 0; j <= n; j++) {
		for(int k = 0; k <= n; k++) {
			Matrix4x4 turn = rotation_y((float)k / (float)n * two_pi);
			// Rows follow the tube's cross-section and columns the turn about y; the normal turns
			// by the 3x3 part of the same rotation, leaving out translation.
			verts.push_back(make_vertex(profile[j].transformed(turn),
					profile_normal[j].transformed(Matrix3x3(turn)),
					(float)k / (float)n, 1.0f - (float)j / (float)n));
		}
	}

	std::vector<Triangle> tris;
	tris.reserve(2 * n * n);
	split_grid(&tris, n, n, w);

	set_mesh(mesh, verts, tris);
}

void create_cylinder(TriMesh *mesh, float radius, float length, bool caps,
		int slices, int stacks)
{
	// Fewer than 3 slices count as 3, and negative stacks as 0, which leaves only the bottom and
	// top rows.
	int ring_len = slices < 3 ? 3 : slices;
	int inner = stacks < 0 ? 0 : stacks;
	int rows = inner + 2;

	// Unit directions of the ring, the last repeating the first for the
	// texture seam. The ring point is radius times one, and the side normal
	// is the direction itself (the ring point over the radius, without
	// dividing by a zero radius).
	std::vector<Vector3> dir(ring_len + 1);
	for(int i = 0; i < ring_len; i++) {
		dir[i] = Vector3(0, 0, 1).transformed(rotation_y((float)i * two_pi / (float)ring_len));
	}
	dir[ring_len] = dir[0];

	float bottom = -length / 2.0f;
	std::vector<Vertex> verts;
	verts.reserve(rows * (ring_len + 1) + 2 * ring_len + 4);
	for(int r = 0; r < rows; r++) {
		// Rows are spaced evenly from -length/2 to +length/2, inner + 1 steps apart.
		float y = bottom + (float)r * length / (float)(inner + 1);
		for(int i = 0; i <= ring_len; i++) {
			Vector3 pos = dir[i] * radius;
			pos.y = y;
			verts.push_back(make_vertex(pos, dir[i], (float)i / (float)ring_len,
					(float)r / (float)(inner + 1)));
		}
	}

	std::vector<Triangle> tris;
	tris.reserve(2 * ring_len * (inner + 1) + 2 * ring_len);
	split_side(&tris, ring_len, inner + 1);

	if(caps) {
		for(int side = 0; side < 2; side++) {
			// Each cap repeats its ring with its own flat normal; u and v are the direction's x
			// and z mapped from -1..1 to 0..1, and the centre takes (0.5, 0.5).
			float y = side == 0 ? bottom : -bottom;
			Vector3 n(0.0f, side == 0 ? -1.0f : 1.0f, 0.0f);
			for(int i = 0; i <= ring_len; i++) {
				Vector3 pos = dir[i] * radius;
				pos.y = y;
				verts.push_back(make_vertex(pos, n, 0.5f + 0.5f * dir[i].x,
						0.5f + 0.5f * dir[i].z));
			}
			verts.push_back(make_vertex(Vector3(0, y, 0), n, 0.5f, 0.5f));
		}

		// For slices 3 and stacks 0, the side has 8 vertices: the bottom ring starts at 8, its
		// centre is 12, the top ring starts at 13 and its centre is 17, 18 vertices in all, as
		// reserved.
		unsigned int bottom_ring = rows * (ring_len + 1);
		unsigned int bottom_centre = bottom_ring + ring_len + 1;
		unsigned int top_ring = bottom_centre + 1;
		unsigned int top_centre = top_ring + ring_len + 1;
		for(int i = 0; i < ring_len; i++) {
			// The bottom runs the ring in the opposite order from the top, so each cap winds
			// toward its own normal.
			tris.push_back(Triangle(bottom_centre, bottom_ring + i + 1, bottom_ring + i));
		}
		for(int i = 0; i < ring_len; i++) {
			tris.push_back(Triangle(top_centre, top_ring + i, top_ring + i + 1));
		}
	}

	set_mesh(mesh, verts, tris);
}

void create_revolution(TriMesh *mesh, const Curve &profile, int slices, int stacks)
{
	int ring_len = slices < 3 ? 3 : slices;
	int bands = stacks < 1 ? 1 : stacks;
	int rows = bands + 1;

	// Points turned a small angle either way give, by their difference, the direction of travel
	// round the y axis.
	Matrix4x4 ahead = rotation_y(pi / 60.0f), behind = rotation_y(-pi / 60.0f);

	std::vector<Vector3> point(rows), normal(rows);
	for(int i = 0; i < rows; i++) {
		float t = (float)i / (float)bands;
		point[i] = profile(t);
		// A central difference over a small step in t gives the profile's direction at the row.
		Vector3 tangent = unit_or_zero(profile(t + 0.0001f) - profile(t - 0.0001f));

		// The direction of travel around the axis. A point on the axis has
		// none; the neighbouring profile points stand in for it there.
		Vector3 around = unit_or_zero(point[i].transformed(ahead) - point[i].transformed(behind));
		for(int step = 0; around.length_sq() == 0.0f && step < 2; step++) {
			Vector3 near = profile(step == 0 ? t + 0.001f : t - 0.001f);
			around = unit_or_zero(near.transformed(ahead) - near.transformed(behind));
		}
		// The normal is perpendicular to both the travel round the axis and the profile's
		// direction.
		normal[i] = cross_product(around, tangent);
	}

	std::vector<Vertex> verts;
	verts.reserve(ring_len * rows);
	// Vertices are stored slice by slice, rows per slice, with no repeated seam column.
	for(int s = 0; s < ring_len; s++) {
		Matrix4x4 turn = rotation_y((float)s * two_pi / (float)ring_len);
		Matrix3x3 turn3(turn);
		for(int i = 0; i < rows; i++) {
			verts.push_back(make_vertex(point[i].transformed(turn), normal[i].transformed(turn3),
					(float)s / (float)ring_len, (float)i / (float)bands));
		}
	}

	std::vector<Triangle> tris;
	tris.reserve(2 * ring_len * bands);
	for(int s = 0; s < ring_len; s++) {
		for(int i = 0; i < bands; i++) {
			unsigned int a = i + s * rows;
			// The modulo joins the last slice back to slice 0. With rows 3, slice 0 band 0 gives
			// (0, 3, 4) and (0, 4, 1).
			unsigned int b = i + ((s + 1) % ring_len) * rows;
			tris.push_back(Triangle(a, b, b + 1));
			tris.push_back(Triangle(a, b + 1, a + 1));
		}
	}

	set_mesh(mesh, verts, tris);
}

void create_revolution(TriMesh *mesh, const Vector3 *points, int count, int slices,
		int stacks)
{
	CatmullRomSpline spline;
	// A null points array or a count of 0 or less adds no control point.
	for(int i = 0; points && i < count; i++) {
		spline.add_control_point(points[i]);
	}
	spline.set_arc_parametrization(true);
	create_revolution(mesh, spline, slices, stacks);
}

void create_extrusion(TriMesh *mesh, const Curve &shape, const Curve &path, int slices,
		int stacks, float start_scale, float end_scale)
{
	(void)path;
	(void)start_scale;
	(void)end_scale;

	int ring_len = slices < 3 ? 3 : slices;
	int inner = stacks < 0 ? 0 : stacks;
	int rows = inner + 2;

	// The shape is sampled at ring_len points, and the last entry repeats the first to close the
	// ring with its own u of 1.
	std::vector<Vector3> sample(ring_len + 1);
	for(int i = 0; i < ring_len; i++) {
		sample[i] = shape((float)i / (float)ring_len);
	}
	sample[ring_len] = sample[0];

	std::vector<Vertex> verts;
	verts.reserve(rows * (ring_len + 1));
	for(int r = 0; r < rows; r++) {
		float v = (float)r / (float)(inner + 1);
		for(int i = 0; i <= ring_len; i++) {
			// Rows stack the sampled ring up y from 0 to 1.
			verts.push_back(make_vertex(sample[i] + Vector3(0, v, 0), Vector3(0, 1, 0),
					(float)i / (float)ring_len, v));
		}
	}

	std::vector<Triangle> tris;
	tris.reserve(2 * ring_len * (inner + 1));
	split_side(&tris, ring_len, inner + 1);

	set_mesh(mesh, verts, tris);
	// calculate_normals runs after set_mesh, on the mesh's own arrays.
	mesh->calculate_normals();
}

void create_landscape(TriMesh *mesh, const Vector2 &size, int detail, float height,
		int iterations, float steepness, int seed)
{
	// The ground is a plane facing +y with detail subdivisions.
	create_plane(mesh, Vector3(0, 1, 0), size, detail);

	// -2 seeds from the clock, -1 leaves the generator as it is, and any other value seeds with
	// itself, so that seed repeats the same landscape.
	if(seed == -2) {
		srand((unsigned int)time(0));
	} else if(seed != -1) {
		srand((unsigned int)seed);
	}

	Vertex *verts = mesh->get_mod_vertex_array()->get_mod_data();
	unsigned long vcount = mesh->get_vertex_array()->get_count();

	float rise = iterations > 0 ? height / (float)iterations : 0.0f;
	float sharpness = size.x * size.y * (0.25f * steepness);
	// Each pass draws a random line across the footprint and raises every vertex on one side of it
	// by up to rise; tanh of the distance makes the step smooth near the line.
	for(int it = 0; it < iterations; it++) {
		Vector2 p[2];
		for(int k = 0; k < 2; k++) {
			float y = frand(size.y) - size.y / 2.0f;
			float x = frand(size.x) - size.x / 2.0f;
			p[k] = Vector2(x, y);
		}
		// across is the line's direction turned a quarter turn, so the sign of the dot product
		// tells which side a vertex lies on.
		Vector2 across(p[1].y - p[0].y, p[0].x - p[1].x);

		for(unsigned long i = 0; i < vcount; i++) {
			Vector2 q(verts[i].pos.x, verts[i].pos.z);
			if(dot_product(q - p[0], across) > 0.0f) {
				float d = dist_line(p[0], p[1], q);
				verts[i].pos.y += rise * tanhf(sharpness * d);
			}
		}
	}

	float hmax = 0.0f, hmin = FLT_MAX;
	for(unsigned long i = 0; i < vcount; i++) {
		if(verts[i].pos.y > hmax) hmax = verts[i].pos.y;
		if(verts[i].pos.y < hmin) hmin = verts[i].pos.y;
	}
	float spread = hmax - hmin;
	// Heights are stretched to run from 0 to height. With heights 1 to 3 and height 10, a vertex
	// at 2 ends at (2 - 1) * 10 / 2 = 5.
	for(unsigned long i = 0; i < vcount; i++) {
		// Without any spread there is nothing to rescale: the field stays flat.
		verts[i].pos.y = spread > 0.0f ? (verts[i].pos.y - hmin) * height / spread : 0.0f;
	}

	mesh->calculate_normals();
}

void create_bezier_patch(TriMesh *mesh, const Vector3 *cp, int subdiv)
{
	// Always an even count of cells per side, at least 2.
	int m = 2 * (subdiv < 1 ? 1 : subdiv);
	int w = m + 1;

	// The rows at every s and the columns at every t.
	std::vector<Vector3> row_pt(4 * w), col_pt(4 * w);
	for(int b = 0; b < w; b++) {
		float s = (float)b / (float)m;
		for(int r = 0; r < 4; r++) {
			// cp holds four rows of four points, cp[4r + c]: s runs along a row and t across the
			// rows.
			row_pt[b * 4 + r] = bezier(cp[4 * r], cp[4 * r + 1], cp[4 * r + 2], cp[4 * r + 3], s);
		}
	}
	for(int a = 0; a < w; a++) {
		float t = (float)a / (float)m;
		for(int c = 0; c < 4; c++) {
			col_pt[a * 4 + c] = bezier(cp[c], cp[4 + c], cp[8 + c], cp[12 + c], t);
		}
	}

	std::vector<Vertex> verts;
	verts.reserve(w * w);
	for(int a = 0; a < w; a++) {
		float t = (float)a / (float)m;
		const Vector3 *u = &col_pt[a * 4];
		for(int b = 0; b < w; b++) {
			float s = (float)b / (float)m;
			const Vector3 *v = &row_pt[b * 4];
			// The four column curves at t give a curve in s through this vertex. Its tangent and
			// the tangent across the rows at s give the normal by their cross product, which is
			// zero where either vanishes.
			Vector3 pos = bezier(u[0], u[1], u[2], u[3], s);
			Vector3 du = bezier_tangent(u[0], u[1], u[2], u[3], s);
			Vector3 dv = bezier_tangent(v[0], v[1], v[2], v[3], t);
			verts.push_back(make_vertex(pos, unit_or_zero(cross_product(du, dv)), s, 1.0f - t));
		}
	}

	std::vector<Triangle> tris;
	tris.reserve(2 * m * m);
	split_grid(&tris, m, m, w);

	set_mesh(mesh, verts, tris);
}

void create_bezier_patch(TriMesh *mesh, const BezierSpline &u0, const BezierSpline &u1,
		const BezierSpline &u2, const BezierSpline &u3, int subdiv)
{
	const BezierSpline *rows[4] = {&u0, &u1, &u2, &u3};
	// Only segments present in all four rows are used; segment k takes control points 4k to 4k+3
	// of each row.
	int segments = u0.get_segment_count();
	for(int r = 1; r < 4; r++) {
		if(rows[r]->get_segment_count() < segments) segments = rows[r]->get_segment_count();
	}

	for(int k = 0; k < segments; k++) {
		Vector3 cp[16];
		for(int r = 0; r < 4; r++) {
			for(int c = 0; c < 4; c++) {
				cp[4 * r + c] = rows[r]->get_control_point(4 * k + c);
			}
		}
		TriMesh patch;
		create_bezier_patch(&patch, cp, subdiv);
		// Patches are appended to what the mesh already holds.
		join_tri_mesh(mesh, mesh, &patch);
	}
}

void create_bezier_mesh(TriMesh *mesh, const Vector3 *cp, unsigned int *patch_indices,
		int patch_count, int subdiv)
{
	for(int p = 0; p < patch_count; p++) {
		Vector3 patch_cp[16];
		for(int i = 0; i < 16; i++) {
			// Each patch takes 16 consecutive indices into cp, row by row.
			patch_cp[i] = cp[patch_indices[16 * p + i]];
		}
		TriMesh patch;
		create_bezier_patch(&patch, patch_cp, subdiv);
		join_tri_mesh(mesh, mesh, &patch);
	}
}

void create_teapot(TriMesh *mesh, float size, int subdiv)
{
	// The data is one-based, and each patch's rows run the other way from
	// our patches: reversing them mirrors the patch and turns its faces
	// outwards.
	unsigned int indices[TEAPOT_PATCH_COUNT * 16];
	for(int p = 0; p < TEAPOT_PATCH_COUNT; p++) {
		for(int r = 0; r < 4; r++) {
			for(int c = 0; c < 4; c++) {
				indices[p * 16 + r * 4 + c] = teapot_patches[p][r * 4 + 3 - c] - 1;
			}
		}
	}

	// The data is z-up.
	Vector3 cp[TEAPOT_VERTEX_COUNT];
	// Swapping the second and third coordinates turns z-up data into y-up, scaled by size.
	for(int i = 0; i < TEAPOT_VERTEX_COUNT; i++) {
		const float *v = teapot_vertices[i];
		cp[i] = Vector3(v[0], v[2], v[1]) * size;
	}

	// The patches are appended, so start from an empty mesh.
	Vertex no_vertex;
	Triangle no_triangle;
	// Counts of 0 empty the mesh; the single vertex and triangle only give set_data something to
	// point at.
	mesh->set_data(&no_vertex, 0, &no_triangle, 0);
	create_bezier_mesh(mesh, cp, indices, TEAPOT_PATCH_COUNT, subdiv);
	// calculate_normals runs once, on the joined mesh.
	mesh->calculate_normals();
}
