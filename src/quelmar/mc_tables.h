// The marching-cubes lookup tables and the cube numbering they are written
// for. y is the "up" axis of the numbering: corners 0 to 3 lie on the lower
// face, 4 to 7 above them in the same order; edges 0 to 3 ring the lower
// face, 4 to 7 the upper one, and 8 to 11 rise from corners 0 to 3.
#ifndef QUELMAR_MC_TABLES_H_
#define QUELMAR_MC_TABLES_H_

// Offset (dx, dy, dz) of each corner from the cell's grid point (x, y, z).
extern const int mc_corner_offset[8][3];

// The two corners of each edge, in the order an edge's vertex is
// interpolated (from the first toward the second).
extern const int mc_edge_corners[12][2];

// Indexed by the cube case (bit k set when corner k lies below the
// threshold): the 12-bit mask of the edges the surface crosses.
extern const int cube_edge_flags[256];

// Indexed by the cube case: up to five triangles as triples of edge
// numbers, the rest of the row −1.
extern const int tri_table[256][16];

#endif  // QUELMAR_MC_TABLES_H_
