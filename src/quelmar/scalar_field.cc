#include "quelmar/scalar_field.h"

#include <assert.h>
#include <math.h>
#include <string.h>

#include <new>

#include "common/log.h"
#include "quelmar/draw.h"
#include "quelmar/geometry_array.h"
#include "quelmar/mc_tables.h"
#include "quelmar/render_state.h"
#include "quelmar/trimesh.h"

namespace {

const Color white(1.0f, 1.0f, 1.0f, 1.0f);

// The axis (0 x, 1 y, 2 z) along which an edge runs, and its corner with
// the smaller coordinate: the grid point whose edge array holds it.
int edge_axis(int edge)
{
	const int *a = mc_corner_offset[mc_edge_corners[edge][0]];
	const int *b = mc_corner_offset[mc_edge_corners[edge][1]];
	for(int i = 0; i < 3; i++) {
		if(a[i] != b[i]) return i;
	}
	return 0;
}

int edge_low_corner(int edge)
{
	int a = mc_edge_corners[edge][0], b = mc_edge_corners[edge][1];
	int axis = edge_axis(edge);
	return mc_corner_offset[a][axis] < mc_corner_offset[b][axis] ? a : b;
}

// A cell's case from the inside flags of its two columns of corners. A
// column code has bit 0 for the grid point (x, y, z), bit 1 for (x, y, z+1),
// bit 2 for (x, y+1, z) and bit 3 for (x, y+1, z+1); the left column (x)
// holds the cell's corners 3, 0, 7, 4 and the right one (x+1) its corners
// 2, 1, 6, 5. Indexed by left code × 16 + right code.
struct ColumnCases {
	unsigned char cases[256];

	ColumnCases()
	{
		const int left_corner[4] = {3, 0, 7, 4}, right_corner[4] = {2, 1, 6, 5};
		for(int code = 0; code < 256; code++) {
			int c = 0;
			for(int bit = 0; bit < 4; bit++) {
				if(code & (16 << bit)) c |= 1 << left_corner[bit];
				if(code & (1 << bit)) c |= 1 << right_corner[bit];
			}
			cases[code] = (unsigned char)c;
		}
	}
};

const ColumnCases column_cases;

Vector3 cell_size_for(unsigned int dim, const Vector3 &from, const Vector3 &to)
{
	if(dim < 2) return Vector3(0.0f, 0.0f, 0.0f);
	return (to - from) / (float)(dim - 1);
}

}  // namespace

ScalarField::ScalarField()
	: values(0), x_edges(0), y_edges(0), z_edges(0), dim(0),
	evaluator(0), normal_evaluator(0), edges_untracked(true)
{
	memset(corner_step, 0, sizeof corner_step);
	memset(edge_base, 0, sizeof edge_base);
}

ScalarField::ScalarField(unsigned int dim, const Vector3 &from, const Vector3 &to)
	: ScalarField()
{
	this->from = from;
	this->to = to;
	cell_size = cell_size_for(dim, from, to);
	set_dimensions(dim);
}

ScalarField::~ScalarField()
{
	release_grid();
}

void ScalarField::release_grid()
{
	delete [] values;
	delete [] x_edges;
	delete [] y_edges;
	delete [] z_edges;
	values = 0;
	x_edges = y_edges = z_edges = 0;
	dim = 0;
	memset(edge_base, 0, sizeof edge_base);
}

bool ScalarField::set_dimensions(unsigned int dim)
{
	release_grid();

	// Grid indices and vertex indices are 32-bit.
	unsigned long long count = (unsigned long long)dim * dim * dim;
	if(count >= NO_EDGE_VERTEX) {
		error("scalar field: dimension %u is too large", dim);
		return false;
	}
	if(count) {
		values = new(std::nothrow) float[count];
		x_edges = new(std::nothrow) uint32_t[count];
		y_edges = new(std::nothrow) uint32_t[count];
		z_edges = new(std::nothrow) uint32_t[count];
		if(!values || !x_edges || !y_edges || !z_edges) {
			error("scalar field: out of memory for a grid of dimension %u", dim);
			release_grid();
			return false;
		}
	}
	this->dim = dim;
	filled_edges.clear();
	edges_untracked = true;

	for(int i = 0; i < 8; i++) {
		const int *d = mc_corner_offset[i];
		corner_step[i] = get_value_index(d[0], d[1], d[2]);
	}
	if(count) {
		uint32_t *arrays[3] = {x_edges, y_edges, z_edges};
		for(int e = 0; e < 12; e++) {
			const int *d = mc_corner_offset[edge_low_corner(e)];
			edge_base[e] = arrays[edge_axis(e)] + get_value_index(d[0], d[1], d[2]);
		}
	}

	clear();
	return true;
}

void ScalarField::set_from_to(const Vector3 &from, const Vector3 &to)
{
	this->from = from;
	this->to = to;
	cell_size = cell_size_for(dim, from, to);
}

// ---- grid access ----

void ScalarField::set_value(int x, int y, int z, float v)
{
	assert(x >= 0 && y >= 0 && z >= 0 && (unsigned int)x < dim && (unsigned int)y < dim && (unsigned int)z < dim);
	values[get_value_index(x, y, z)] = v;
}

float ScalarField::get_value(int x, int y, int z) const
{
	assert(x >= 0 && y >= 0 && z >= 0 && (unsigned int)x < dim && (unsigned int)y < dim && (unsigned int)z < dim);
	return values[get_value_index(x, y, z)];
}

void ScalarField::set_value(int x, int y, int z, int corner, float v)
{
	if(corner < 0 || corner > 7) return;
	const int *d = mc_corner_offset[corner];
	set_value(x + d[0], y + d[1], z + d[2], v);
}

float ScalarField::get_value(int x, int y, int z, int corner) const
{
	if(corner < 0 || corner > 7) return 0.0f;
	const int *d = mc_corner_offset[corner];
	return get_value(x + d[0], y + d[1], z + d[2]);
}

Vector3 ScalarField::get_position(int x, int y, int z) const
{
	return Vector3(from.x + x * cell_size.x, from.y + y * cell_size.y, from.z + z * cell_size.z);
}

Vector3 ScalarField::get_position(int x, int y, int z, int corner) const
{
	if(corner < 0 || corner > 7) return Vector3(0.0f, 0.0f, 0.0f);
	const int *d = mc_corner_offset[corner];
	return get_position(x + d[0], y + d[1], z + d[2]);
}

void ScalarField::set_edge(int x, int y, int z, int edge, uint32_t index)
{
	if(edge < 0 || edge > 11) return;
	assert(x >= 0 && y >= 0 && z >= 0 && (unsigned int)x + 1 < dim && (unsigned int)y + 1 < dim && (unsigned int)z + 1 < dim);
	edge_base[edge][get_value_index(x, y, z)] = index;
	edges_untracked = true;
}

uint32_t ScalarField::get_edge(int x, int y, int z, int edge) const
{
	if(edge < 0 || edge > 11) return 0;
	assert(x >= 0 && y >= 0 && z >= 0 && (unsigned int)x + 1 < dim && (unsigned int)y + 1 < dim && (unsigned int)z + 1 < dim);
	return edge_base[edge][get_value_index(x, y, z)];
}

// ---- extraction ----

int ScalarField::add_vertex(const Vertex &v)
{
	verts.push_back(v);
	return (int)verts.size() - 1;
}

void ScalarField::clear()
{
	verts.clear();
	tris.clear();
	size_t bytes = (size_t)dim * dim * dim * sizeof(uint32_t);
	if(bytes && edges_untracked) {
		// All ones is NO_EDGE_VERTEX in every entry.
		memset(x_edges, 0xff, bytes);
		memset(y_edges, 0xff, bytes);
		memset(z_edges, 0xff, bytes);
	} else {
		// A surface touches few of the grid's edges: reset just those.
		for(uint32_t *slot : filled_edges) {
			*slot = NO_EDGE_VERTEX;
		}
	}
	filled_edges.clear();
	edges_untracked = false;
}

void ScalarField::evaluate_all(float t)
{
	if(!evaluator) return;

	float *val = values;
	for(unsigned int z = 0; z < dim; z++) {
		float pz = from.z + z * cell_size.z;
		for(unsigned int y = 0; y < dim; y++) {
			float py = from.y + y * cell_size.y;
			for(unsigned int x = 0; x < dim; x++) {
				*val++ = evaluator(Vector3(from.x + x * cell_size.x, py, pz), t);
			}
		}
	}
}

void ScalarField::process_cell(int x, int y, int z, float threshold)
{
	assert(x >= 0 && y >= 0 && z >= 0 && (unsigned int)x + 1 < dim && (unsigned int)y + 1 < dim && (unsigned int)z + 1 < dim);

	unsigned int index = get_value_index(x, y, z);
	float val[8];
	int cube_case = 0;
	for(int i = 0; i < 8; i++) {
		val[i] = values[index + corner_step[i]];
		if(val[i] < threshold) cube_case |= 1 << i;
	}
	polygonize(index, x, y, z, cube_case, val, threshold);
}

// The surface inside one cell whose case and corner values are known.
void ScalarField::polygonize(unsigned int cell_index, int x, int y, int z, int cube_case,
		const float *corner_val, float threshold)
{
	int edges = cube_edge_flags[cube_case];
	if(!edges) return;

	// Corner coordinates from the grid-point formula, so that a vertex at
	// an edge end lands exactly on get_position.
	const float cx[2] = {from.x + x * cell_size.x, from.x + (x + 1) * cell_size.x};
	const float cy[2] = {from.y + y * cell_size.y, from.y + (y + 1) * cell_size.y};
	const float cz[2] = {from.z + z * cell_size.z, from.z + (z + 1) * cell_size.z};

	uint32_t edge_vert[12];
	for(int e = 0; e < 12; e++) {
		if(!(edges & (1 << e))) continue;

		uint32_t *slot = edge_base[e] + cell_index;
		if(*slot == NO_EDGE_VERTEX) {
			int a = mc_edge_corners[e][0], b = mc_edge_corners[e][1];
			const int *da = mc_corner_offset[a], *db = mc_corner_offset[b];
			Vector3 pa(cx[da[0]], cy[da[1]], cz[da[2]]);
			Vector3 pb(cx[db[0]], cy[db[1]], cz[db[2]]);

			float t = (threshold - corner_val[a]) / (corner_val[b] - corner_val[a]);
			// An infinite or NaN corner value leaves no meaningful crossing:
			// take the middle rather than put a non-finite vertex in the mesh.
			if(!(t >= 0.0f && t <= 1.0f)) t = 0.5f;

			*slot = (uint32_t)verts.size();
			verts.emplace_back(pa + (pb - pa) * t, 0.0f, 0.0f, white);
			filled_edges.push_back(slot);
		}
		edge_vert[e] = *slot;
	}

	// The table winds its triangles toward lower values; the first two
	// entries are swapped to face increasing values.
	const int *row = tri_table[cube_case];
	for(int i = 0; i < 15 && row[i] != -1; i += 3) {
		tris.emplace_back(edge_vert[row[i + 1]], edge_vert[row[i]], edge_vert[row[i + 2]]);
	}
}

void ScalarField::triangulate(TriMesh *mesh, float threshold, float t, bool calc_normals)
{
	assert(mesh);

	clear();
	evaluate_all(t);

	if(dim >= 2) {
		const unsigned int slice = dim * dim;
		// Every grid point compared once, in a loop the compiler vectorizes.
		inside.resize((size_t)slice * dim);
		for(size_t i = 0; i < inside.size(); i++) {
			inside[i] = values[i] < threshold;
		}
		// Eight spare codes after the row: the skipping below reads words.
		row_codes.assign(dim + 8, 0xff);
		unsigned char *codes = row_codes.data();
		const uint64_t all_out = 0, all_in = 0x0f0f0f0f0f0f0f0full;

		for(unsigned int z = 0; z < dim - 1; z++) {
			for(unsigned int y = 0; y < dim - 1; y++) {
				unsigned int row = get_value_index(0, y, z);
				// The four rows of grid points that bound this row of cells:
				// a column code holds (x, y, z), (x, y, z+1), (x, y+1, z) and
				// (x, y+1, z+1) in bits 0 to 3, and each cell's case comes
				// from its left and right columns.
				const unsigned char *f0 = &inside[row], *f1 = f0 + slice;
				const unsigned char *f2 = f0 + dim, *f3 = f2 + slice;
				for(unsigned int x = 0; x < dim; x++) {
					codes[x] = f0[x] | f1[x] << 1 | f2[x] << 2 | f3[x] << 3;
				}
				for(unsigned int x = 0; x < dim - 1; x++) {
					// Most cells lie wholly inside or outside: eight such
					// cells in a row are passed over at once.
					if(x + 9 <= dim) {
						uint64_t a, b;
						memcpy(&a, codes + x, 8);
						memcpy(&b, codes + x + 1, 8);
						if(a == b && (a == all_out || a == all_in)) {
							x += 7;
							continue;
						}
					}
					int cube_case = column_cases.cases[codes[x] << 4 | codes[x + 1]];
					if(cube_case == 0 || cube_case == 255) continue;
					unsigned int index = row + x;
					float val[8];
					for(int i = 0; i < 8; i++) {
						val[i] = values[index + corner_step[i]];
					}
					polygonize(index, x, y, z, cube_case, val, threshold);
				}
			}
		}
	}

	bool mesh_normals = false;
	if(calc_normals) {
		if(normal_evaluator) {
			for(Vertex &v : verts) {
				v.normal = normal_evaluator(v.pos, t);
			}
		} else if(evaluator) {
			for(Vertex &v : verts) {
				v.normal = def_eval_normals(v.pos, t);
			}
		} else {
			mesh_normals = true;
		}
	}

	// TriMesh::set_data keeps an array it is handed a null pointer for, so
	// an empty surface must still pass a real one to empty the mesh.
	static const Vertex no_vertex;
	static const Triangle no_triangle;
	mesh->set_data(verts.empty() ? &no_vertex : verts.data(), verts.size(),
			tris.empty() ? &no_triangle : tris.data(), tris.size());
	if(mesh_normals) {
		mesh->calculate_normals_by_index();
	}
}

Vector3 ScalarField::def_eval_normals(const Vector3 &pos, float t) const
{
	if(!evaluator) return Vector3(0.0f, 0.0f, 0.0f);

	Vector3 d = cell_size * 0.25f;
	Vector3 n(evaluator(pos + Vector3(d.x, 0.0f, 0.0f), t) - evaluator(pos - Vector3(d.x, 0.0f, 0.0f), t),
			evaluator(pos + Vector3(0.0f, d.y, 0.0f), t) - evaluator(pos - Vector3(0.0f, d.y, 0.0f), t),
			evaluator(pos + Vector3(0.0f, 0.0f, d.z), t) - evaluator(pos - Vector3(0.0f, 0.0f, d.z), t));

	// A flat spot (or an infinite value) has no direction to give.
	float len = n.length();
	if(!(len > 0.0f) || !isfinite(len)) return Vector3(0.0f, 0.0f, 0.0f);
	return n / len;
}

// ---- inspection drawing ----

void ScalarField::draw_field(bool full) const
{
	std::vector<Vertex> lines;
	if(full) {
		lines.reserve((size_t)dim * dim * 6);
		for(unsigned int i = 0; i < dim; i++) {
			for(unsigned int j = 0; j < dim; j++) {
				float y = from.y + j * cell_size.y, z = from.z + i * cell_size.z;
				lines.push_back(Vertex(Vector3(from.x, y, z), 0.0f, 0.0f, white));
				lines.push_back(Vertex(Vector3(to.x, y, z), 0.0f, 0.0f, white));

				float x = from.x + j * cell_size.x;
				lines.push_back(Vertex(Vector3(x, from.y, z), 0.0f, 0.0f, white));
				lines.push_back(Vertex(Vector3(x, to.y, z), 0.0f, 0.0f, white));

				y = from.y + i * cell_size.y;
				lines.push_back(Vertex(Vector3(x, y, from.z), 0.0f, 0.0f, white));
				lines.push_back(Vertex(Vector3(x, y, to.z), 0.0f, 0.0f, white));
			}
		}
	} else {
		const Vector3 box[2] = {from, to};
		for(int i = 0; i < 2; i++) {
			for(int j = 0; j < 2; j++) {
				float a = box[i].y, b = box[j].z;
				lines.push_back(Vertex(Vector3(from.x, a, b), 0.0f, 0.0f, white));
				lines.push_back(Vertex(Vector3(to.x, a, b), 0.0f, 0.0f, white));
				a = box[i].x;
				lines.push_back(Vertex(Vector3(a, from.y, b), 0.0f, 0.0f, white));
				lines.push_back(Vertex(Vector3(a, to.y, b), 0.0f, 0.0f, white));
				b = box[j].y;
				lines.push_back(Vertex(Vector3(a, b, from.z), 0.0f, 0.0f, white));
				lines.push_back(Vertex(Vector3(a, b, to.z), 0.0f, 0.0f, white));
			}
		}
	}
	if(lines.empty()) return;

	set_lighting(false);
	PrimitiveType prim = get_primitive_type();
	set_primitive_type(LINE_LIST);
	draw(GeometryArray<Vertex>(lines.data(), lines.size(), true));
	set_primitive_type(prim);
	set_lighting(true);
}
