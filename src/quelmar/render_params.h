// Per-object drawing switches: depth writes, blending, GPU program,
// normals and outline display, vertex colours, texture addressing and the
// flags the scene's passes read (hidden, shadow casting).
#ifndef QUELMAR_RENDER_PARAMS_H_
#define QUELMAR_RENDER_PARAMS_H_

#include "gfx/color.h"
#include "quelmar/render_state.h"

class GfxProg;

class RenderParams {
public:
	bool billboarded;            // stored only
	bool zwrite;                 // depth writes while drawing
	bool blending;               // alpha blending when handle_blending is off
	BlendingFactor src_blend;    // blend factors when handle_blending is off
	BlendingFactor dest_blend;
	bool handle_blending;        // blending follows the material's alpha instead
	GfxProg *gfxprog;            // bound while drawing; not owned
	bool auto_cube_maps;         // stored; the material's auto_refl governs cube maps
	bool hidden;                 // the scene's passes skip the object
	bool show_normals;           // draw vertex normals after the mesh
	float show_normals_scale;    // normal length in units of the mesh's avg_dist
	bool highlight;              // draw the silhouette after the mesh
	Color highlight_color;
	float highlight_line_width;  // pixels
	bool use_vertex_color;       // per-vertex colours drive the material
	TextureAddressing taddr;     // base, detail and sphere-map addressing
	bool auto_normalize;         // renormalise normals while drawing
	bool cast_shadows;           // the scene builds shadow volumes for it

	RenderParams()
		: billboarded(false), zwrite(true), blending(false),
		src_blend(BLEND_SRC_ALPHA), dest_blend(BLEND_ONE_MINUS_SRC_ALPHA),
		handle_blending(true), gfxprog(0), auto_cube_maps(false), hidden(false),
		show_normals(false), show_normals_scale(0.5f), highlight(false),
		highlight_color(1.0f, 1.0f, 1.0f, 1.0f), highlight_line_width(1.0f),
		use_vertex_color(false), taddr(TEXADDR_WRAP), auto_normalize(false),
		cast_shadows(true) {}
};

#endif  // QUELMAR_RENDER_PARAMS_H_
