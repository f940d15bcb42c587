#include "p_cyl.h"

#include <math.h>
#include <stdlib.h>

#include <vector>

#include "common/log.h"
#include "sync/show_tracks.h"
#include "math/vmath.h"
#include "quelmar/camera.h"
#include "quelmar/gfx_prog.h"
#include "quelmar/light.h"
#include "quelmar/primitives.h"
#include "quelmar/render_state.h"
#include "quelmar/scene.h"
#include "quelmar/shaders.h"
#include "quelmar/texman.h"

namespace {

bool spun;  // the "spin" track has turned the cylinder

// Exit status when the cylinder cannot be built: the show cannot run
// without it, and a launcher must not mistake that for a completed show.
const int missing_content_status = 1;

const char *const metal_file = "data/img/metal.jpg";
const char *const refmap_file = "data/img/refmap2.png";
const char *const vertex_shader_file = "sdr/cyl_v.glsl";
const char *const pixel_shader_file = "sdr/cyl_p.glsl";

ObjCylinder *cyl;               // owned by the scene
std::vector<Vertex> orig_verts;  // the rest shape the deformation starts from
GfxProg *prog;                  // made and deleted with the part

// What the deformation takes from the rest shape, worked out once: each
// vertex's angle from +z and its ring (the vertices of one height share
// their ring's twist and radius), and every ring's height.
std::vector<double> orig_phi;
std::vector<int> orig_ring;
std::vector<float> ring_y;

void prepare_rest_shape()
{
	orig_phi.resize(orig_verts.size());
	orig_ring.resize(orig_verts.size());
	ring_y.clear();
	for(size_t i = 0; i < orig_verts.size(); i++) {
		const Vector3 &o = orig_verts[i].pos;
		orig_phi[i] = cyl_phi(o);
		size_t ring = 0;
		while(ring < ring_y.size() && !(ring_y[ring] == o.y)) ring++;
		if(ring == ring_y.size()) ring_y.push_back(o.y);
		orig_ring[i] = (int)ring;
	}
}

}  // namespace

float cyl_height(float s)
{
	return 85.0f * (float)sin(fmin(s * pi / 6.0, pi / 2.0)) - 60.0f;
}

CylTime::CylTime(float s)
	: s(s), sin_s(sin(s)), cos_half_s(cos(0.5 * s)), sin_half_s(sin(0.5 * s)),
	sin_quarter_s(sin(0.25 * s)), sin_third_s(sin(s / 3.0f)), cos_s(cos(s)),
	phi_scale(3.5 + sin(s))
{
}

CylRowWarp cyl_row_warp(float y, const CylTime &ct)
{
	float h = 1.5f * (y + 32.5f);  // 0 at the bottom rim, 97.5 at the top
	float a = 0.5f * (float)sin(ct.sin_s + 0.125f * h * ct.cos_half_s) + 0.5f;
	float b = 0.5f * (float)cos(sin(h / 5.0f) + 2.0f * ct.s) + 0.5f;

	CylRowWarp w;
	w.r = 0.5f * (a + 0.5f * b) + 0.3f;
	w.theta = 0.4f * (float)(ct.sin_third_s + cos(h * ct.sin_half_s / 6.0) + ct.cos_s
			+ cos(h * ct.sin_quarter_s / 3.0) + ct.cos_half_s);
	return w;
}

double cyl_phi(const Vector3 &o)
{
	// The angle between the vertex's direction and +z.
	float len = o.length();
	float cos_phi = len > 0.0f ? o.z / len : 0.0f;
	return acos(fmax(-1.0, fmin(1.0, (double)cos_phi)));
}

float cyl_radial(float r, double phi, const CylTime &ct)
{
	return r * (1.5f + 0.5f * (float)sin(phi * ct.phi_scale));
}

CylWarp cyl_warp(const Vector3 &o, float s)
{
	CylTime ct(s);
	CylRowWarp row = cyl_row_warp(o.y, ct);
	CylWarp w;
	w.r = row.r;
	w.k = cyl_radial(row.r, cyl_phi(o), ct);
	w.theta = row.theta;
	return w;
}

namespace {

// o scaled across the axis by k after the turn: scaling and turning about
// the axis commute.
Vector3 deform_with(const Vector3 &o, float k, const Matrix4x4 &turn)
{
	Matrix4x4 m;
	m.set_scaling(Vector4(k, 1.0f, k, 1.0f));
	m *= turn;
	return o.transformed(m);
}

Matrix4x4 turn_about_axis(float theta)
{
	Matrix4x4 m;
	m.set_rotation(Vector3(0.0f, 1.0f, 0.0f), theta);
	return m;
}

}  // namespace

Vector3 cyl_deform(const Vector3 &o, float s)
{
	CylWarp w = cyl_warp(o, s);
	return deform_with(o, w.k, turn_about_axis(w.theta));
}

CylPart::CylPart()
	: dsys::ScenePart("cyl", (Scene*)0),
	  tracks(this, part_track_values("cyl"), true)
{
	// Its vertex program places vertices as the fixed pipeline would, so
	// an effect reading its render target may skip what lies off its meshes.
	meshes_bound_drawing = true;
	set_scene(new Scene);
	scene->set_auto_clear(false);
	scene->add_camera(new TargetCamera(Vector3(0.0f, 0.0f, -65.0f), Vector3(0.0f, 0.0f, 0.0f)));
	scene->add_light(new PointLight(Vector3(-10.0f, 0.0f, -100.0f), Color(1.0f, 1.0f, 1.0f, 1.0f)));

	cyl = new ObjCylinder(10.0f, 65.0f, false, 40, 40);
	Material *mat = cyl->get_material_ptr();
	mat->diffuse_color = Color(1.0f, 1.0f, 1.0f, 1.0f);
	mat->specular_color = Color(1.0f, 1.0f, 1.0f, 1.0f);
	mat->specular_power = 60.0f;

	Texture *metal = get_texture(metal_file);
	Texture *refmap = get_texture(refmap_file);
	if(!metal || !refmap) {
		error("cyl: missing texture %s", !metal ? metal_file : refmap_file);
		exit(missing_content_status);
	}
	mat->set_texture(metal, TEXSLOT_BASE);
	mat->set_texture(refmap, TEXSLOT_ENV);
	scene->add_object(cyl);

	const Vertex *verts = cyl->get_vertex_data();
	orig_verts.assign(verts, verts + cyl->get_vertex_count());
	prepare_rest_shape();

	unsigned int vs = get_shader(vertex_shader_file, SHADER_KIND_VERTEX);
	unsigned int ps = get_shader(pixel_shader_file, SHADER_KIND_PIXEL);
	prog = new GfxProg(vs, ps);
	prog->link();
	// A program missing one of its shaders may still link, so both are
	// checked too.
	if(!vs || !ps || !prog->is_linked()) {
		error("cyl: could not build the GPU program from %s and %s",
				vertex_shader_file, pixel_shader_file);
		exit(missing_content_status);
	}
	cyl->set_gfx_program(prog);
}

CylPart::~CylPart()
{
	std::vector<Vertex>().swap(orig_verts);
	std::vector<double>().swap(orig_phi);
	std::vector<int>().swap(orig_ring);
	std::vector<float>().swap(ring_y);
	cyl = 0;  // the base class deletes it with the scene
	delete prog;
	prog = 0;
}

void CylPart::draw_part()
{
	float s = (float)time / 1000.0f;

	// Recomputed from the rest shape every frame, so nothing accumulates.
	Vertex *verts = cyl->get_mod_vertex_data();
	unsigned long count = cyl->get_vertex_count();
	if(count > orig_verts.size()) count = orig_verts.size();
	// As cyl_deform, with what a whole ring shares worked out once a ring.
	CylTime ct(s);
	std::vector<CylRowWarp> rings(ring_y.size());
	std::vector<Matrix4x4> turns(ring_y.size());
	for(size_t r = 0; r < ring_y.size(); r++) {
		rings[r] = cyl_row_warp(ring_y[r], ct);
		turns[r] = turn_about_axis(rings[r].theta);
	}
	for(unsigned long i = 0; i < count; i++) {
		const Vector3 &o = orig_verts[i].pos;
		int r = orig_ring[i];
		verts[i].pos = deform_with(o, cyl_radial(rings[r].r, orig_phi[i], ct), turns[r]);
	}
	cyl->calculate_normals();
	cyl->set_position(Vector3(0.0f, tracks.value("height", cyl_height(s)), 0.0f), LOCAL_PRS_TIME);
	// Turned about its axis only while the "spin" track turns it.
	float spin = tracks.value("spin", 0.0f);
	if(spin != 0.0f || spun) {
		cyl->set_rotation(Vector3(0.0f, spin * pi / 180.0f, 0.0f), LOCAL_PRS_TIME);
		spun = spin != 0.0f;
	}

	set_texture(0, get_texture(metal_file));
	prog->set_parameter("tex_dif", 0);
	set_texture(1, get_texture(refmap_file));
	prog->set_parameter("tex_env", 1);

	tracks.begin_camera(dynamic_cast<TargetCamera*>(scene->get_active_camera()), 0);
	scene->render(0);
	tracks.end_camera();

	// Unit 0 is left the active one.
	set_texture(1, 0);
	set_texture(0, 0);
}
