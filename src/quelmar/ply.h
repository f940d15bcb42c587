// Reading polygon meshes from PLY files: ASCII and binary (little- and
// big-endian), lines ending in a newline or a carriage return and newline,
// properties of every common type (8-, 16- and 32-bit integers, 32- and
// 64-bit floats, lists). A vertex takes its position from its first three
// properties, which must be numbers (z is negated on the way in); a face
// must be a triangle or a quad and may only name vertices that exist; a
// file without faces (a point cloud) is refused. Smooth welded normals are
// computed after loading. Every failure of a PLY file is logged as an error
// beginning "ply(<path>): ".
#ifndef QUELMAR_PLY_H_
#define QUELMAR_PLY_H_

#include <stdio.h>

#include "quelmar/trimesh.h"

// A new mesh from the PLY file, owned by the caller. Null when the file
// cannot be opened or is not PLY (both silently), or when it is broken
// (logged).
TriMesh *load_mesh_ply(const char *path);

// Rewinds and reads at most five characters; true when they begin with
// "ply" and a newline, or a carriage return and a newline.
bool file_is_ply(FILE *file);

#endif  // QUELMAR_PLY_H_
