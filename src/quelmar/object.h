// Renderable objects: a triangle mesh placed by its transform node, with a
// material, per-object drawing switches and a bounding sphere for frustum
// culling. render(time) is the one entry that draws an object: it culls,
// loads the world matrix and the material, sets up to five texture units
// (dot3 bump mapping, base, detail, cube or sphere environment map), binds
// the GPU program, draws, and takes every state it changed back down.
#ifndef QUELMAR_OBJECT_H_
#define QUELMAR_OBJECT_H_

#include "math/vmath.h"
#include "quelmar/bounding.h"
#include "quelmar/material.h"
#include "quelmar/render_params.h"
#include "quelmar/trimesh.h"
#include "quelmar/xform_node.h"

// Process-wide switches consulted by every object draw; all on at start.
const unsigned int RMODE_TEXTURING = 0x4;      // texture units
const unsigned int RMODE_BLENDING = 0x8;       // blending control
const unsigned int RMODE_GFX_PROGRAMS = 0x10;  // GPU programs
extern unsigned int master_render_mode;        // 0xFFFF at start

class Object : public XFormNode {
public:
	// Default switches and material, an empty mesh, no bounding volume yet;
	// the mesh goes to buffer objects where the system has them.
	Object();
	// The same holding a copy of mesh.
	explicit Object(const TriMesh &mesh);
	// Copies everything but the bounding volume, which the copy builds
	// afresh at its first render.
	Object(const Object &obj);
	Object &operator=(const Object &obj);
	~Object() override;

	// Copies the mesh with its cached data and fits the bounding sphere to
	// it. The object's dynamic setting is kept.
	void set_mesh(const TriMesh &mesh);
	TriMesh &get_mesh() { return mesh; }
	const TriMesh &get_mesh() const { return mesh; }
	// For changing the mesh: the bounding sphere is refitted at the next
	// render.
	TriMesh *get_mesh_ptr();

	unsigned long get_vertex_count() const;
	unsigned long get_triangle_count() const;
	const Vertex *get_vertex_data() const;
	const Triangle *get_triangle_data() const;
	// Write access: the mesh's caches and buffer copy of that array count as
	// stale, and the bounding sphere is refitted at the next render.
	Vertex *get_mod_vertex_data();
	Triangle *get_mod_triangle_data();

	// Both mesh arrays client-side (true) or, with vertex buffers, in buffer
	// objects (false).
	void set_dynamic(bool enable);
	// The vertex array's setting.
	bool get_dynamic() const;

	void calculate_normals();
	void normalize_normals();

	// Bakes the placement at the time into the vertices and resets the
	// node's own transform.
	void apply_xform(unsigned long time);

	void set_material(const Material &mat) { material = mat; }
	Material get_material() const { return material; }
	Material *get_material_ptr() { return &material; }

	void set_render_params(const RenderParams &rp) { render_params = rp; }
	RenderParams get_render_params() const { return render_params; }

	// Fits the bounding sphere to the mesh's vertices, creating it on first
	// use. Any other kind of volume is left alone after an error (logged
	// once per process).
	void update_bounding_volume();
	// The volume of the last fit; null before the first.
	BoundingVolume *get_bounding_volume() { return bvol; }
	// The object-to-world matrix of the last render or apply_xform.
	const Matrix4x4 &get_world_matrix() const { return world_mat; }

	// Draws the object as placed at the time; false, with nothing drawn and
	// no state changed, when it lies outside the view frustum.
	bool render(unsigned long time = 0);

	// Writes the vector from each vertex to the bump light, in the vertex's
	// (u direction, v direction, normal) frame, into texture-coordinate set
	// 1, using the world matrix of the last render. Nothing without a bump
	// light.
	void setup_bump_light(unsigned long time);

	// ---- drawing switches ----
	void set_billboarding(bool enable) { render_params.billboarded = enable; }
	void set_zwrite(bool enable) { render_params.zwrite = enable; }
	void set_blending(bool enable) { render_params.blending = enable; }
	void set_blending_mode(BlendingFactor src, BlendingFactor dest)
	{
		render_params.src_blend = src;
		render_params.dest_blend = dest;
	}
	void set_handle_blending(bool enable) { render_params.handle_blending = enable; }
	void set_gfx_program(GfxProg *prog) { render_params.gfxprog = prog; }
	void set_auto_cube_maps(bool enable) { render_params.auto_cube_maps = enable; }
	void set_hidden(bool enable) { render_params.hidden = enable; }
	void set_show_normals(bool enable) { render_params.show_normals = enable; }
	void set_show_normals_scale(float scale) { render_params.show_normals_scale = scale; }
	void set_highlight(bool enable) { render_params.highlight = enable; }
	void set_highlight_color(const Color &col) { render_params.highlight_color = col; }
	void set_highlight_line_width(float width) { render_params.highlight_line_width = width; }
	void set_use_vertex_color(bool enable) { render_params.use_vertex_color = enable; }
	void set_texture_addressing(TextureAddressing addr) { render_params.taddr = addr; }
	void set_auto_normalize(bool enable) { render_params.auto_normalize = enable; }
	void set_shadow_casting(bool enable) { render_params.cast_shadows = enable; }
	// Draws only the mesh's first count triangles (all of them when it has
	// fewer), for a mesh ordered so that a leading run is what a frame
	// needs. Culling still uses the whole mesh.
	void set_triangle_limit(unsigned long count) { triangle_limit = count; }
	unsigned long get_triangle_limit() const { return triangle_limit; }

	// ---- material switches ----
	void set_wireframe(bool enable) { material.wireframe = enable; }
	void set_shading(ShadeMode mode) { material.shading = mode; }
	void set_auto_global(bool enable) { material.auto_refl = enable; }

protected:
	Matrix4x4 world_mat;          // object to world, from the last render or apply_xform
	RenderParams render_params;
	BoundingVolume *bvol;         // owned; null until first fitted
	bool bvol_valid;              // false: refit before the next cull
	TriMesh mesh;
	Material material;
	unsigned long triangle_limit;  // ULONG_MAX: the whole mesh

private:
	// True when the bounding volume reaches into the current view frustum.
	bool in_view() const;
	// Everything after the world matrix and material are loaded.
	void draw_object(unsigned long time);
	// Binds the material's textures to consecutive units; returns how many
	// units it used.
	int setup_texture_units(unsigned long time);
	void draw_normals();
	void draw_highlight();
};

#endif  // QUELMAR_OBJECT_H_
