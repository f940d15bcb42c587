// ScalarField: a scalar function of position and time sampled on a regular
// cubic grid over an axis-aligned box, and its isosurface at a threshold
// extracted by marching cubes into an indexed triangle mesh.
//
// Grid point (x, y, z) sits at from + (x, y, z) · cell_size and has the
// linear index x + dim · (y + dim · z). A vertex on a grid edge is made
// once per extraction and kept in one of three edge arrays (the edge from
// the point toward +x, +y or +z), so every cell touching that edge uses the
// same vertex and the mesh is closed across cell boundaries. Cell corners
// and edges are numbered as in quelmar/mc_tables.h.
//
// A corner counts as inside when its value is strictly below the
// threshold; a value equal to the threshold is outside. The triangles wind
// so that their normals, like the computed vertex normals, point toward
// increasing field values.
#ifndef QUELMAR_SCALAR_FIELD_H_
#define QUELMAR_SCALAR_FIELD_H_

#include <stdint.h>

#include <vector>

#include "math/vector.h"
#include "quelmar/geom_types.h"

class TriMesh;

// The sampled function; t is the time handed to the extraction.
typedef float (*FieldEvaluator)(const Vector3 &pos, float t);
// A function giving the surface normal at a point.
typedef Vector3 (*FieldNormalEvaluator)(const Vector3 &pos, float t);

// Marks a grid edge without a vertex.
const uint32_t NO_EDGE_VERTEX = 0xFFFFFFFF;

class ScalarField {
public:
	// Dimension 0, zero box, no evaluators.
	ScalarField();
	// cell_size = (to − from) / (dim − 1), then set_dimensions(dim).
	ScalarField(unsigned int dim, const Vector3 &from, const Vector3 &to);
	~ScalarField();

	// Reallocates the grid for dim³ points and clears it; the values are
	// undefined until set or evaluated and cell_size is left as it was
	// (call set_from_to afterwards). Returns false, leaving dimension 0,
	// when the grid cannot be allocated.
	bool set_dimensions(unsigned int dim);
	unsigned int get_dimensions() const { return dim; }

	// Stores the box and recomputes cell_size for the current dimension
	// (zero for a dimension below 2: the grid is the single point from).
	void set_from_to(const Vector3 &from, const Vector3 &to);
	const Vector3 &get_from() const { return from; }
	const Vector3 &get_to() const { return to; }
	const Vector3 &get_cell_size() const { return cell_size; }

	// Null removes the function.
	void set_evaluator(FieldEvaluator fn) { evaluator = fn; }
	void set_normal_evaluator(FieldNormalEvaluator fn) { normal_evaluator = fn; }

	// ---- grid access; coordinates must lie inside the grid ----

	unsigned int get_value_index(int x, int y, int z) const
	{
		return (unsigned int)x + dim * ((unsigned int)y + dim * (unsigned int)z);
	}
	void set_value(int x, int y, int z, float v);
	float get_value(int x, int y, int z) const;
	// Corner 0 to 7 of cell (x, y, z); any other corner number sets nothing
	// and reads 0.
	void set_value(int x, int y, int z, int corner, float v);
	float get_value(int x, int y, int z, int corner) const;

	Vector3 get_position(int x, int y, int z) const;
	// (0, 0, 0) for a corner number outside 0 to 7.
	Vector3 get_position(int x, int y, int z, int corner) const;

	// The vertex index on edge 0 to 11 of cell (x, y, z), NO_EDGE_VERTEX
	// for none; any other edge number sets nothing and reads 0.
	void set_edge(int x, int y, int z, int edge, uint32_t index);
	uint32_t get_edge(int x, int y, int z, int edge) const;

	// ---- extraction ----

	// Appends a vertex to the surface being built and returns its index.
	int add_vertex(const Vertex &v);
	// Empties the surface and marks every edge as holding no vertex; the
	// values stay.
	void clear();
	// Fills the grid from the evaluator; nothing without one.
	void evaluate_all(float t);
	// Marching cubes on cell (x, y, z), each coordinate 0 to dim − 2, with
	// the current values: adds the vertices its edges still lack and its
	// triangles.
	void process_cell(int x, int y, int z, float threshold);
	// clear, evaluate_all(t), every cell, then the surface replaces the
	// mesh's data. With calc_normals the vertex normals come from the
	// normal evaluator, else from def_eval_normals, else (no evaluator at
	// all) from the mesh; without it they keep the vertex default (0, 1, 0).
	void triangulate(TriMesh *mesh, float threshold, float t, bool calc_normals);

	// The unit central-difference gradient of the evaluator at pos, steps a
	// quarter cell each way: it points toward increasing values. (0, 0, 0)
	// without an evaluator or where the gradient vanishes or is not finite.
	Vector3 def_eval_normals(const Vector3 &pos, float t) const;

	// The surface of the last extraction or process_cell calls.
	const std::vector<Vertex> &get_vertices() const { return verts; }
	const std::vector<Triangle> &get_triangles() const { return tris; }

	// White unlit lines with the current transforms: every grid line when
	// full, else the twelve edges of the box. Needs the GL context; turns
	// lighting on afterwards.
	void draw_field(bool full) const;

private:
	float *values;
	uint32_t *x_edges;   // vertex on the edge toward (x+1, y, z)
	uint32_t *y_edges;   // toward (x, y+1, z)
	uint32_t *z_edges;   // toward (x, y, z+1)
	unsigned int dim;
	Vector3 from, to;
	Vector3 cell_size;

	std::vector<Vertex> verts;   // keep their capacity between extractions
	std::vector<Triangle> tris;

	FieldEvaluator evaluator;
	FieldNormalEvaluator normal_evaluator;

	// Per dimension: linear-index offsets of the corners from the cell's
	// grid point, and for each cell edge its edge array already offset to
	// the grid point that stores it (add the cell's index).
	unsigned int corner_step[8];
	uint32_t *edge_base[12];

	// The edge entries the last extraction filled, so that the next one
	// resets only those instead of the whole grid; set_edge writes where
	// this list does not look, and then the next clear resets everything.
	std::vector<uint32_t*> filled_edges;
	bool edges_untracked;

	// Scratch of the extraction: per grid point whether it lies inside,
	// and per row of cells the column codes (see triangulate).
	std::vector<unsigned char> inside;
	std::vector<unsigned char> row_codes;

	ScalarField(const ScalarField &) = delete;
	ScalarField &operator=(const ScalarField &) = delete;

	void release_grid();
	void polygonize(unsigned int cell_index, int x, int y, int z, int cube_case,
			const float *corner_val, float threshold);
};

#endif  // QUELMAR_SCALAR_FIELD_H_
