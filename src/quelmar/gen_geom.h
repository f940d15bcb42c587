// Procedural meshes: plane, cube, sphere, torus, cylinder, surfaces of
// revolution, straight extrusions, fault-line landscapes, bicubic Bezier
// patches and the Utah teapot.
//
// Every vertex is white and gets the same (u, v) in both texture coordinate
// sets. Grids are laid out row by row; a grid of w vertices per row splits
// the cell with corners a, a + 1 (this row) and a + w, a + w + 1 (next row)
// into (a, a + 1, a + w + 1) and (a, a + w + 1, a + w). A generator replaces
// the mesh's content unless it says that it appends. None of them fails:
// out-of-range counts are raised to the smallest that make a shape.
#ifndef QUELMAR_GEN_GEOM_H_
#define QUELMAR_GEN_GEOM_H_

#include "gfx/curves.h"
#include "math/vector.h"
#include "quelmar/trimesh.h"

// A square of size.x by size.y facing normal, split into (subdiv + 1)²
// cells: (subdiv + 2)² vertices. A zero normal counts as (0, 0, −1).
void create_plane(TriMesh *mesh, const Vector3 &normal, const Vector2 &size, int subdiv);

// An axis-aligned cube of edge size centred on the origin: six outward
// planes of subdiv each.
void create_cube(TriMesh *mesh, float size, int subdiv);

// A latitude-longitude sphere of 4·subdiv segments and 2·subdiv bands
// (subdiv at least 1); the last column repeats the first for the texture
// seam.
void create_sphere(TriMesh *mesh, float radius, int subdiv);

// A torus around the y axis, 4·subdiv steps each way (subdiv at least 1).
void create_torus(TriMesh *mesh, float tube_radius, float ring_radius, int subdiv);

// A cylinder along y centred on the origin, slices at least 3, stacks
// inner rings (at least 0); caps closes both ends with fans.
void create_cylinder(TriMesh *mesh, float radius, float length, bool caps,
		int slices, int stacks);

// The surface swept by the profile around the y axis: slices (at least 3)
// copies of stacks + 1 profile samples (stacks at least 1), no seam column.
void create_revolution(TriMesh *mesh, const Curve &profile, int slices, int stacks);
// The same through an arc-length parametrised Catmull-Rom spline of the
// points.
void create_revolution(TriMesh *mesh, const Vector3 *points, int count, int slices,
		int stacks);

// The closed shape curve, sampled at slices points (at least 3), extruded
// straight up by one unit along y in stacks + 1 bands, with welded normals.
// The path and the scales are accepted for later use and ignored.
void create_extrusion(TriMesh *mesh, const Curve &shape, const Curve &path, int slices,
		int stacks, float start_scale, float end_scale);

// A random fault-line height field on a horizontal grid of size and detail
// (as create_plane), heights rescaled to [0, height]. seed −2 seeds the
// random generator from the clock, −1 leaves it as it is, any other value
// seeds it. With no height difference (zero iterations) the grid stays
// flat.
void create_landscape(TriMesh *mesh, const Vector2 &size, int detail, float height,
		int iterations, float steepness, int seed);

// One bicubic patch from 16 control points in rows of four, split into
// (2·subdiv)² cells (subdiv at least 1).
void create_bezier_patch(TriMesh *mesh, const Vector3 *cp, int subdiv);
// Appends one patch per segment common to the four splines, which give the
// patch's four rows.
void create_bezier_patch(TriMesh *mesh, const BezierSpline &u0, const BezierSpline &u1,
		const BezierSpline &u2, const BezierSpline &u3, int subdiv);
// Appends patch_count patches, each from the next 16 (zero-based) indices
// into cp.
void create_bezier_mesh(TriMesh *mesh, const Vector3 *cp, unsigned int *patch_indices,
		int patch_count, int subdiv);

// The Utah teapot, y up, scaled by size, with welded normals.
void create_teapot(TriMesh *mesh, float size, int subdiv);

#endif  // QUELMAR_GEN_GEOM_H_
