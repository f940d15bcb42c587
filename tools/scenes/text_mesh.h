// Solid lettering: a string's glyph outlines from a TrueType font, filled
// and extruded into a slab.
#ifndef TOOLS_SCENES_TEXT_MESH_H_
#define TOOLS_SCENES_TEXT_MESH_H_

#include "mesh_build.h"

struct TextMesh {
	MeshData caps;   // front (facing -z) and back faces
	MeshData sides;  // the walls along the outlines
	float width;     // extent along x
};

// Builds the string in the xy plane, reading along +x, centred on the
// origin, with capitals `height` tall and the slab running from z = -depth/2
// to depth/2. Returns false (after a message naming the font) when the font
// cannot be read or a glyph cannot be filled.
bool make_text_mesh(const char *font_path, const char *text, float height, float depth, TextMesh *out);

#endif  // TOOLS_SCENES_TEXT_MESH_H_
