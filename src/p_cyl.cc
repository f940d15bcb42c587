#include "p_cyl.h"

#include <math.h>
#include <stdlib.h>

#include <vector>

#include "common/log.h"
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

// Exit status when the cylinder cannot be built: the show cannot run
// without it, and a launcher must not mistake that for a completed show.
const int missing_content_status = 1;

const char *const metal_file = "data/img/metal.jpg";
const char *const refmap_file = "data/img/refmap2.png";
const char *const vertex_shader_file = "sdr/cyl_v.glsl";
const char *const pixel_shader_file = "sdr/cyl_p.glsl";

ObjCylinder *cyl;               // owned by the scene
std::vector<Vertex> orig_verts;  // the rest shape the deformation starts from
GfxProg *prog;                  // lives for the whole run

}  // namespace

float cyl_height(float s)
{
	return 85.0f * (float)sin(fmin(s * pi / 6.0, pi / 2.0)) - 60.0f;
}

CylWarp cyl_warp(const Vector3 &o, float s)
{
	float h = 1.5f * (o.y + 32.5f);  // 0 at the bottom rim, 97.5 at the top
	float a = 0.5f * (float)sin(sin(s) + 0.125f * h * cos(0.5 * s)) + 0.5f;
	float b = 0.5f * (float)cos(sin(h / 5.0f) + 2.0f * s) + 0.5f;

	CylWarp w;
	w.r = 0.5f * (a + 0.5f * b) + 0.3f;

	// The angle between the vertex's direction and +z.
	float len = o.length();
	float cos_phi = len > 0.0f ? o.z / len : 0.0f;
	double phi = acos(fmax(-1.0, fmin(1.0, (double)cos_phi)));
	w.k = w.r * (1.5f + 0.5f * (float)sin(phi * (3.5 + sin(s))));

	w.theta = 0.4f * (float)(sin(s / 3.0f) + cos(h * sin(0.5 * s) / 6.0) + cos(s)
			+ cos(h * sin(0.25 * s) / 3.0) + cos(0.5 * s));
	return w;
}

Vector3 cyl_deform(const Vector3 &o, float s)
{
	CylWarp w = cyl_warp(o, s);
	// Scaling across the axis and turning about it commute.
	Matrix4x4 m;
	m.set_scaling(Vector4(w.k, 1.0f, w.k, 1.0f));
	m.rotate(Vector3(0.0f, 1.0f, 0.0f), w.theta);
	return o.transformed(m);
}

CylPart::CylPart()
	: dsys::ScenePart("cyl", (Scene*)0)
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
	cyl = 0;  // the base class deletes it with the scene
}

void CylPart::draw_part()
{
	float s = (float)time / 1000.0f;

	// Recomputed from the rest shape every frame, so nothing accumulates.
	Vertex *verts = cyl->get_mod_vertex_data();
	unsigned long count = cyl->get_vertex_count();
	if(count > orig_verts.size()) count = orig_verts.size();
	for(unsigned long i = 0; i < count; i++) {
		verts[i].pos = cyl_deform(orig_verts[i].pos, s);
	}
	cyl->calculate_normals();
	cyl->set_position(Vector3(0.0f, cyl_height(s), 0.0f), LOCAL_PRS_TIME);

	set_texture(0, get_texture(metal_file));
	prog->set_parameter("tex_dif", 0);
	set_texture(1, get_texture(refmap_file));
	prog->set_parameter("tex_env", 1);

	scene->render(0);

	// Unit 0 is left the active one.
	set_texture(1, 0);
	set_texture(0, 0);
}
