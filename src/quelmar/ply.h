// Reading polygon meshes from PLY files. Only the ASCII variant is read; the
// binary variants are recognised in the header and then refused. A vertex
// takes its position from its first three properties, which must be floats
// (z is negated on the way in); a face must be a triangle or a quad and may
// only name vertices that exist. Smooth welded normals are computed after
// loading. Every failure of a PLY file is logged as an error beginning
// "ply(<path>): ".
#ifndef QUELMAR_PLY_H_
#define QUELMAR_PLY_H_

#include <stdio.h>

#include "quelmar/trimesh.h"

// A new mesh from the PLY file, owned by the caller. Null when the file
// cannot be opened or is not PLY (both silently), or when it is broken
// (logged).
TriMesh *load_mesh_ply(const char *path);

// Rewinds and reads at most four characters; true when they are exactly
// "ply" and a newline.
bool file_is_ply(FILE *file);

#endif  // QUELMAR_PLY_H_
