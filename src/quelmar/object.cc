#include "quelmar/object.h"

#include <limits.h>
#include <math.h>

#include <vector>

#include <GL/gl.h>

#include "common/log.h"
#include "quelmar/camera.h"
#include "quelmar/draw.h"
#include "quelmar/light.h"
#include "quelmar/render_state.h"
#include "quelmar/texman.h"
#include "quelmar/texture.h"

// The object's setters share names with the render-state functions, so
// every render-state call below is written with its :: prefix.

unsigned int master_render_mode = 0xFFFF;

namespace {

// Below this the material counts as transparent.
const float OPAQUE_ALPHA = 1.0f - 0.0001f;

bool is_finite(const Vector3 &v)
{
	return isfinite(v.x) && isfinite(v.y) && isfinite(v.z);
}

// Units the driver has: a texture slot past them is left out rather than
// sent to a unit that does not exist.
bool unit_exists(int u)
{
	int units = quelmar_state::sys_caps.multitex ? quelmar_state::sys_caps.max_texture_units : 1;
	if(units > MAX_TEXTURE_UNITS) units = MAX_TEXTURE_UNITS;
	return u < (units < 1 ? 1 : units);
}

// The fixed-function pieces the render-state layer has no setters for:
// coordinate generation, the texture matrix stack and smooth wide lines.
// Each acts on the texture unit made current before it.

void set_texgen(GLint mode, bool with_r)
{
	glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, mode);
	glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, mode);
	glEnable(GL_TEXTURE_GEN_S);
	glEnable(GL_TEXTURE_GEN_T);
	if(with_r) {
		glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, mode);
		glEnable(GL_TEXTURE_GEN_R);
	}
}

void clear_texgen()
{
	glDisable(GL_TEXTURE_GEN_S);
	glDisable(GL_TEXTURE_GEN_T);
	glDisable(GL_TEXTURE_GEN_R);
}

void reset_gl_texture_matrix()
{
	glMatrixMode(GL_TEXTURE);
	glLoadIdentity();
	glMatrixMode(GL_MODELVIEW);
}

// Some unit vector perpendicular to n; (1, 0, 0) for a zero n.
Vector3 any_perpendicular(const Vector3 &n)
{
	Vector3 axis = fabsf(n.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
	Vector3 p = cross_product(n, axis);
	float len = p.length();
	return len > 0.0f ? p / len : Vector3(1, 0, 0);
}

// Draws pairs of vertices as lines with the current transforms.
void draw_line_list(const std::vector<Vertex> &verts)
{
	if(verts.empty()) return;
	// Kept between calls, like the caller's list: an outline drawn every
	// frame allocates nothing once they have grown.
	static GeometryArray<Vertex> batch(true);
	batch.set_data(verts.data(), verts.size());
	PrimitiveType prev = get_primitive_type();
	set_primitive_type(LINE_LIST);
	draw(batch);
	set_primitive_type(prev);
}

}  // namespace

// ---- construction ----

Object::Object()
	: bvol(0), bvol_valid(false), triangle_limit(ULONG_MAX)
{
	set_dynamic(false);
}

Object::Object(const TriMesh &mesh)
	: bvol(0), bvol_valid(false), triangle_limit(ULONG_MAX)
{
	set_mesh(mesh);
	set_dynamic(false);
}

Object::Object(const Object &obj)
	: XFormNode(obj), world_mat(obj.world_mat), render_params(obj.render_params),
	bvol(0), bvol_valid(false), mesh(obj.mesh), material(obj.material),
	triangle_limit(obj.triangle_limit)
{
}

Object &Object::operator=(const Object &obj)
{
	if(this == &obj) return *this;
	XFormNode::operator=(obj);
	world_mat = obj.world_mat;
	render_params = obj.render_params;
	delete bvol;
	bvol = 0;
	bvol_valid = false;
	mesh = obj.mesh;
	material = obj.material;
	triangle_limit = obj.triangle_limit;
	return *this;
}

Object::~Object()
{
	delete bvol;
}

// ---- mesh access ----

void Object::set_mesh(const TriMesh &src)
{
	if(&src != &mesh) {
		bool dynamic = get_dynamic();
		mesh = src;
		mesh.set_dynamic(dynamic);
	}
	update_bounding_volume();
}

TriMesh *Object::get_mesh_ptr()
{
	bvol_valid = false;
	return &mesh;
}

unsigned long Object::get_vertex_count() const
{
	return mesh.get_vertex_array()->get_count();
}

unsigned long Object::get_triangle_count() const
{
	return mesh.get_triangle_array()->get_count();
}

const Vertex *Object::get_vertex_data() const
{
	return mesh.get_vertex_array()->get_data();
}

const Triangle *Object::get_triangle_data() const
{
	return mesh.get_triangle_array()->get_data();
}

Vertex *Object::get_mod_vertex_data()
{
	// Moved vertices can leave the old sphere behind.
	bvol_valid = false;
	return mesh.get_mod_vertex_array()->get_mod_data();
}

Triangle *Object::get_mod_triangle_data()
{
	return mesh.get_mod_triangle_array()->get_mod_data();
}

void Object::set_dynamic(bool enable)
{
	mesh.set_dynamic(enable);
}

bool Object::get_dynamic() const
{
	return mesh.get_vertex_array()->get_dynamic();
}

void Object::calculate_normals()
{
	mesh.calculate_normals();
}

void Object::normalize_normals()
{
	mesh.normalize_normals();
}

void Object::apply_xform(unsigned long time)
{
	world_mat = get_prs(time).get_xform_matrix();
	mesh.apply_xform(world_mat);
	reset_xform(time);
	// The vertices moved: the sphere fitted to the old ones would cull
	// the object where it no longer is.
	bvol_valid = false;
}

void Object::update_bounding_volume()
{
	VertexStats stats = mesh.get_vertex_stats();

	if(!bvol) {
		bvol = new BoundingSphere(stats.centroid, stats.max_dist);
		bvol_valid = true;
		return;
	}

	if(BoundingSphere *sphere = dynamic_cast<BoundingSphere*>(bvol)) {
		sphere->set_position(stats.centroid);
		sphere->set_radius(stats.max_dist);
		bvol_valid = true;
		return;
	}

	static int reported;
	if(!reported++) {
		error("obj \"%s\": only bounding spheres are supported at this point", name.c_str());
	}
}

// ---- rendering ----

bool Object::in_view() const
{
	if(!bvol) return true;

	using namespace quelmar_state;
	if(view_mat_camera) {
		return bvol->visible(view_mat_camera->get_frustum());
	}

	Matrix4x4 clip = proj_matrix * view_matrix;
	FrustumPlane planes[FRUSTUM_PLANES];
	for(int i = 0; i < FRUSTUM_PLANES; i++) {
		planes[i] = FrustumPlane(clip, i);
	}
	return bvol->visible(planes);
}

bool Object::render(unsigned long time)
{
	world_mat = get_prs(time).get_xform_matrix();
	if(!bvol_valid) update_bounding_volume();
	if(bvol) bvol->set_transform(world_mat);

	// Culling comes before any state change.
	if(!in_view()) return false;

	set_matrix(XFORM_WORLD, world_mat);
	::set_material(material);

	::set_auto_normalize(render_params.auto_normalize);
	draw_object(time);
	if(render_params.auto_normalize) ::set_auto_normalize(false);
	return true;
}

int Object::setup_texture_units(unsigned long time)
{
	const RenderParams &rp = render_params;
	int u = 0;

	Texture *bump = material.tex[TEXSLOT_BUMP];
	if(bump && unit_exists(1)) {
		setup_bump_light(time);

		// The normal map's colour, then its dot product with the light
		// vector that the normalisation cube map turns into a colour.
		::set_texture(0, bump);
		set_texture_coord_index(0, 0);
		set_texture_unit_color(0, TOP_REPLACE, TARG_TEXTURE, TARG_PREV);
		set_texture_unit_alpha(0, TOP_REPLACE, TARG_PREV, TARG_PREV);
		enable_texture_unit(0);

		::set_texture(1, get_normal_cube());
		set_texture_coord_index(1, 1);
		set_texture_unit_color(1, TOP_DOT3, TARG_TEXTURE, TARG_PREV);
		set_texture_unit_alpha(1, TOP_REPLACE, TARG_PREV, TARG_PREV);
		enable_texture_unit(1);
		u = 2;
	}

	// The first texture matrix goes to units 0 and 1 whatever units the
	// base and detail textures land on.
	Texture *base = material.tex[TEXSLOT_BASE];
	if(base && unit_exists(u)) {
		::set_texture(u, base);
		set_texture_coord_index(u, 0);
		set_texture_unit_color(u, TOP_MODULATE, TARG_TEXTURE, TARG_PREV);
		set_texture_unit_alpha(u, TOP_MODULATE, TARG_TEXTURE, TARG_PREV);
		::set_texture_addressing(u, rp.taddr, rp.taddr);
		set_matrix(XFORM_TEXTURE, material.tmat[0], 0);
		enable_texture_unit(u);
		u++;
	}

	Texture *detail = material.tex[TEXSLOT_DETAIL];
	if(detail && unit_exists(u)) {
		::set_texture(u, detail);
		set_texture_coord_index(u, 1);
		set_texture_unit_color(u, TOP_MODULATE, TARG_PREV, TARG_TEXTURE);
		set_texture_unit_alpha(u, TOP_MODULATE, TARG_PREV, TARG_TEXTURE);
		::set_texture_addressing(u, rp.taddr, rp.taddr);
		set_matrix(XFORM_TEXTURE, material.tmat[0], 1);
		enable_texture_unit(u);
		u++;
	}

	Texture *env = material.tex[TEXSLOT_ENV];
	if(env && unit_exists(u)) {
		::set_texture(u, env);
		set_texture_coord_index(u, 0);
		set_texture_unit_color(u, TOP_ADD, TARG_TEXTURE, TARG_PREV);
		set_texture_unit_alpha(u, TOP_REPLACE, TARG_PREV, TARG_PREV);
		if(env->get_type() == TEX_DIM_CUBE) {
			// Reflection vectors come out in eye space; the view's
			// rotation, inverted, takes them back to the world the cube
			// map was made in.
			set_texgen(GL_REFLECTION_MAP, true);
			Matrix4x4 rot = quelmar_state::view_matrix;
			rot[0][3] = rot[1][3] = rot[2][3] = 0.0f;
			set_matrix(XFORM_TEXTURE, rot.transposed(), u);
			::set_texture_addressing(u, TEXADDR_CLAMP, TEXADDR_CLAMP);
		} else {
			::set_texture_addressing(u, rp.taddr, rp.taddr);
			set_texgen(GL_SPHERE_MAP, false);
		}
		enable_texture_unit(u);
		u++;
	}

	return u;
}

void Object::draw_object(unsigned long time)
{
	const RenderParams &rp = render_params;
	const bool texturing = master_render_mode & RMODE_TEXTURING;
	const bool blend_control = master_render_mode & RMODE_BLENDING;
	const bool program = (master_render_mode & RMODE_GFX_PROGRAMS) && rp.gfxprog;

	int units = texturing ? setup_texture_units(time) : 0;

	::set_zwrite(rp.zwrite);
	set_shading_mode(material.shading);

	bool blending_on = false;
	if(blend_control) {
		if(!rp.handle_blending) {
			set_alpha_blending(rp.blending);
			set_blend_func(rp.src_blend, rp.dest_blend);
			blending_on = rp.blending;
		} else if(material.alpha < OPAQUE_ALPHA) {
			set_alpha_blending(true);
			set_blend_func(BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA);
			blending_on = true;
		}
	}

	if(material.wireframe) ::set_wireframe(true);
	if(program) ::set_gfx_program(rp.gfxprog);
	if(material.two_sided) set_backface_culling(false);
	if(rp.use_vertex_color) use_vertex_colors(true);

	const GeometryArray<unsigned int> *indices = mesh.get_index_array();
	if(indices->get_count()) {
		PrimitiveType prev = get_primitive_type();
		set_primitive_type(TRIANGLE_LIST);
		unsigned long limit = triangle_limit < ULONG_MAX / 3 ? 3 * triangle_limit : ULONG_MAX;
		draw(*mesh.get_vertex_array(), *indices, limit);
		set_primitive_type(prev);
	}

	if(rp.use_vertex_color) use_vertex_colors(false);
	if(material.two_sided) set_backface_culling(true);
	if(material.wireframe) ::set_wireframe(false);
	if(blending_on) set_alpha_blending(false);
	if(!rp.zwrite) ::set_zwrite(true);
	if(material.shading == SHADING_FLAT) set_shading_mode(SHADING_GOURAUD);

	if(texturing) {
		// Units 0 and 1 may carry the first texture matrix even when the
		// textures went elsewhere (a lone detail texture sits on unit 0).
		int matrix_units = units < 2 && material.tex[TEXSLOT_DETAIL] ? 2 : units;
		for(int i = 0; i < matrix_units; i++) {
			set_matrix(XFORM_TEXTURE, Matrix4x4(), i);
			select_texture_unit(i);
			reset_gl_texture_matrix();
			if(i >= units) continue;
			disable_texture_unit(i);
			clear_texgen();
			::set_texture_addressing(i, TEXADDR_WRAP, TEXADDR_WRAP);
			set_texture_coord_index(i, 0);
		}
		select_texture_unit(0);
	}

	if(rp.show_normals) draw_normals();
	if(rp.highlight) draw_highlight();

	if(program) ::set_gfx_program(0);
}

void Object::setup_bump_light(unsigned long time)
{
	const Light *light = quelmar_state::bump_light;
	if(!light) return;

	Vector3 light_pos = light->get_position(time).transformed(world_mat.inverse());

	GeometryArray<Vertex> *varray = mesh.get_mod_vertex_array();
	Vertex *verts = varray->get_mod_data();
	unsigned long vcount = varray->get_count();
	const Triangle *tris = mesh.get_triangle_array()->get_data();
	unsigned long tcount = mesh.get_triangle_array()->get_count();

	// Per vertex, the sums over the triangles around it of the directions
	// in which u and v of texture set 0 increase.
	std::vector<Vector3> udir(vcount), vdir(vcount);
	for(unsigned long i = 0; i < tcount; i++) {
		const uint32_t *idx = tris[i].v;
		if(idx[0] >= vcount || idx[1] >= vcount || idx[2] >= vcount) continue;

		const Vertex &v1 = verts[idx[0]], &v2 = verts[idx[1]], &v3 = verts[idx[2]];
		Vector3 e1 = v2.pos - v1.pos, e2 = v3.pos - v1.pos;
		float cu = v2.tex[0].u - v1.tex[0].u, cv = v2.tex[0].v - v1.tex[0].v;
		float ru = v3.tex[0].u - v1.tex[0].u, rv = v3.tex[0].v - v1.tex[0].v;
		float det = cu * rv - ru * cv;
		// Texture coordinates that do not span the triangle give no
		// direction; such a triangle adds nothing.
		if(det == 0.0f || !isfinite(det)) continue;

		float k = 1.0f / det;
		Vector3 t = (e1 * rv - e2 * cv) * k;
		Vector3 b = (e2 * cu - e1 * ru) * k;
		if(!is_finite(t) || !is_finite(b)) continue;
		for(int j = 0; j < 3; j++) {
			udir[idx[j]] += t;
			vdir[idx[j]] += b;
		}
	}

	// The light vector in the vertex's surface frame: along increasing u,
	// along increasing v, and along the normal, the axes in which normal
	// maps store their normals. The normalisation cube map on the second
	// unit turns it into a unit vector per pixel.
	for(unsigned long i = 0; i < vcount; i++) {
		Vector3 n = verts[i].normal;
		float nlen = n.length();
		n = nlen > 0.0f && isfinite(nlen) ? n / nlen : Vector3(0, 0, 1);

		Vector3 t = udir[i] - n * dot_product(n, udir[i]);
		float tlen = t.length();
		t = tlen > 0.0f && isfinite(tlen) ? t / tlen : any_perpendicular(n);
		Vector3 b = cross_product(n, t);
		// Mirrored texture coordinates make the frame left-handed.
		if(dot_product(b, vdir[i]) < 0.0f) b = -b;

		Vector3 l = light_pos - verts[i].pos;
		verts[i].tex[1] = TexCoord(dot_product(t, l), dot_product(b, l), dot_product(n, l));
	}
}

void Object::draw_normals()
{
	const Vertex *verts = mesh.get_vertex_array()->get_data();
	unsigned long vcount = mesh.get_vertex_array()->get_count();
	float len = mesh.get_vertex_stats().avg_dist * render_params.show_normals_scale;

	std::vector<Vertex> lines;
	lines.reserve(vcount * 2);
	const Color white(1.0f, 1.0f, 1.0f, 1.0f);
	for(unsigned long i = 0; i < vcount; i++) {
		lines.push_back(Vertex(verts[i].pos, 0, 0, white));
		lines.push_back(Vertex(verts[i].pos + verts[i].normal * len, 0, 0, white));
	}

	set_lighting(false);
	draw_line_list(lines);
	set_lighting(true);
}

void Object::draw_highlight()
{
	// A width of zero or less shows nothing, and OpenGL refuses it.
	if(!(render_params.highlight_line_width > 0.0f)) return;

	// The viewer, brought into object space, is the point the outline is
	// seen from.
	Vector3 viewer = Vector3(0, 0, 0).transformed(quelmar_state::inv_view_matrix);
	viewer.transform(world_mat.inverse());

	const std::vector<Edge> *edges = mesh.get_contour_edges(viewer, false);
	const Vertex *verts = mesh.get_vertex_array()->get_data();
	const Color &col = render_params.highlight_color;

	static std::vector<Vertex> lines;
	lines.clear();
	for(size_t i = 0; i < edges->size(); i++) {
		lines.push_back(Vertex(verts[(*edges)[i].vertices[0]].pos, 0, 0, col));
		lines.push_back(Vertex(verts[(*edges)[i].vertices[1]].pos, 0, 0, col));
	}

	set_lighting(false);
	::set_gfx_program(0);
	glEnable(GL_LINE_SMOOTH);
	glLineWidth(render_params.highlight_line_width);
	set_alpha_blending(true);
	set_blend_func(BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA);

	draw_line_list(lines);

	glLineWidth(1.0f);
	set_alpha_blending(false);
	set_lighting(true);
}
