// Grouping of coincident vertices, the building block of welded normals,
// the index graph and the edge list.
//
// The analysis itself lives in TriMesh (normals, tangents, index graph,
// edges, contour edges, shadow volumes) and in Triangle and Quad (face
// normal and tangent); their bodies are in mesh_analysis.cc. Coincident
// vertices are found by sorting rather than by comparing every pair: sort
// on x, split into runs whose x lies within xsmall_number of the run's first
// element, then sort and split each run on y, then on z.
#ifndef QUELMAR_MESH_ANALYSIS_H_
#define QUELMAR_MESH_ANALYSIS_H_

#include <utility>
#include <vector>

#include "quelmar/geom_types.h"

// A vertex together with its place in the vertex array, so that it can be
// found again after sorting.
struct VertexOrder {
	unsigned int index;
	Vertex vertex;
};

typedef bool (*VertexOrderCmp)(const VertexOrder &a, const VertexOrder &b);

// a precedes b on that axis. Coordinates that are NaN sort last, so the
// order stays strict and weak whatever the positions hold.
bool vo_sort_crit_x(const VertexOrder &a, const VertexOrder &b);
bool vo_sort_crit_y(const VertexOrder &a, const VertexOrder &b);
bool vo_sort_crit_z(const VertexOrder &a, const VertexOrder &b);

// For a run's first element a and a later b of an array sorted ascending
// on that axis: b.pos − a.pos < xsmall_number.
bool vo_eq_crit_x(const VertexOrder &a, const VertexOrder &b);
bool vo_eq_crit_y(const VertexOrder &a, const VertexOrder &b);
bool vo_eq_crit_z(const VertexOrder &a, const VertexOrder &b);

// Indexed by axis: 0 = x, 1 = y, 2 = z.
extern const VertexOrderCmp vo_sort_crit[3];
extern const VertexOrderCmp vo_eq_crit[3];

// (start, length) of a group of vertices in the array.
typedef std::pair<unsigned int, unsigned int> VertexGroup;

// Sorts arr in place and returns the groups of two or more vertices whose
// x, y and z each lie within xsmall_number of the group's first element,
// starting the split at axis depth; positions refer to the sorted array.
// No groups for depth 3 or more, or fewer than two vertices.
std::vector<VertexGroup> process_vo_array(VertexOrder *arr, unsigned int count,
		unsigned int depth);

#endif  // QUELMAR_MESH_ANALYSIS_H_
