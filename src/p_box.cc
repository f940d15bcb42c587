#include "p_box.h"
#include "dsys/dsys.h"
#include "dsys/phase_probe.h"

#ifdef __SSE__
#include <xmmintrin.h>
#endif

#include <math.h>
#include <stdlib.h>

#include "common/log.h"
#include "sync/show_tracks.h"
#include "math/constants.h"
#include "p_tunnel.h"
#include "quelmar/camera.h"
#include "quelmar/gfx_prog.h"
#include "quelmar/object.h"
#include "quelmar/scalar_field.h"
#include "quelmar/scene.h"
#include "quelmar/shaders.h"
#include "quelmar/texman.h"

namespace {

// The blob's orange, unless the part's colour tracks say otherwise.
const Color blob_color(0.926f, 0.58f, 0.27f, 1.0f);

// Exit status when the part's content is missing: the show cannot run
// without it, and a launcher must not mistake that for a completed show.
const int missing_content_status = 1;

const char *const scene_file = "data/geom/cube-traj.3ds";
const char *const vertex_shader_file = "sdr/phong_v.glsl";
const char *const pixel_shader_file = "sdr/phong_p.glsl";
const char *const palette_file = "data/img/cont_cel_pal.png";

const int source_count = 4;  // metaball_field4 packs exactly four
const float threshold = 0.8f;
const float grid_half = 5.65f;
const int grid_dim = 24;

struct Blob {
	MetaSource src;
	Object *obj;  // the hidden sphere whose path the source follows; owned by the scene
};

Blob blob[source_count];
float fousk;          // the walls' weight this frame, read by eval_func
MetaSources4 packed_sources;  // the sources this frame, read by eval_func
ScalarField *sf;
GfxProg *gfx_prog;    // made and deleted with the part
Object *blobj;        // owned by the scene

[[noreturn]] void missing(const char *what)
{
	error("box: %s %s", scene_file, what);
	exit(missing_content_status);
}

}  // namespace

float metaball_field(const Vector3 &p, const MetaSource *src, int count, float walls)
{
	float f = 0.0f;
	for(int i = 0; i < count; i++) {
		f += src[i].energy / (p - src[i].pos).length_sq();
	}
	if(walls > 0.0f) {
		const float d = BOX_WALL_DIST;
		float wx = 1.0f / ((p.x - d) * (p.x - d)) + 1.0f / ((p.x + d) * (p.x + d));
		float wy = 1.0f / ((p.y - d) * (p.y - d)) + 1.0f / ((p.y + d) * (p.y + d));
		float wz = 1.0f / ((p.z - d) * (p.z - d)) + 1.0f / ((p.z + d) * (p.z + d));
		f += walls * (wx + wy + wz);
	}
	return f;
}

MetaSources4 pack_sources(const MetaSource *src)
{
	MetaSources4 packed;
	for(int i = 0; i < 4; i++) {
		packed.x[i] = src[i].pos.x;
		packed.y[i] = src[i].pos.y;
		packed.z[i] = src[i].pos.z;
		packed.energy[i] = src[i].energy;
	}
	return packed;
}

// Every term is formed by the same operations as in metaball_field, and
// the terms are added in its order, so the sums agree bit for bit; only
// the divisions run side by side.
float metaball_field4(const Vector3 &p, const MetaSources4 &src, float walls)
{
#ifndef __SSE__
	MetaSource unpacked[4];
	for(int i = 0; i < 4; i++) {
		unpacked[i].pos = Vector3(src.x[i], src.y[i], src.z[i]);
		unpacked[i].energy = src.energy[i];
	}
	return metaball_field(p, unpacked, 4, walls);
#else
	alignas(16) float term[4];
	__m128 dx = _mm_sub_ps(_mm_set1_ps(p.x), _mm_load_ps(src.x));
	__m128 dy = _mm_sub_ps(_mm_set1_ps(p.y), _mm_load_ps(src.y));
	__m128 dz = _mm_sub_ps(_mm_set1_ps(p.z), _mm_load_ps(src.z));
	__m128 dist_sq = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
	_mm_store_ps(term, _mm_div_ps(_mm_load_ps(src.energy), dist_sq));
	float f = 0.0f;
	for(int i = 0; i < 4; i++) {
		f += term[i];
	}

	if(walls > 0.0f) {
		const float d = BOX_WALL_DIST;
		alignas(16) float wall[8];
		__m128 xy = _mm_setr_ps(p.x - d, p.x + d, p.y - d, p.y + d);
		__m128 zz = _mm_setr_ps(p.z - d, p.z + d, 1.0f, 1.0f);
		__m128 one = _mm_set1_ps(1.0f);
		_mm_store_ps(wall, _mm_div_ps(one, _mm_mul_ps(xy, xy)));
		_mm_store_ps(wall + 4, _mm_div_ps(one, _mm_mul_ps(zz, zz)));
		float wx = wall[0] + wall[1];
		float wy = wall[2] + wall[3];
		float wz = wall[4] + wall[5];
		f += walls * (wx + wy + wz);
	}
	return f;
#endif
}

float eval_func(const Vector3 &p, float)
{
	return metaball_field4(p, packed_sources, fousk);
}

float box_pulse(float s)
{
	return 0.5f * sinf(0.5f * s) + 0.5f;
}

float box_wall_weight(float s)
{
	float w = 0.5f * (s - tunnel_duration - 0.5f);
	return w < 0.0f ? 0.0f : (w > 1.0f ? 1.0f : w);
}

float box_path_scale(float walls)
{
	// 1 - 0.8 in single precision is 0.19999999, so that the sum reaches
	// exactly 1.
	return 0.8f + (1.0f - 0.8f) * walls;
}

float box_outline_width(float s)
{
	return (1.0f - box_pulse(s)) * 8.0f;
}

Vector3 box_blob_position(float s)
{
	return s < 2.0f ? Vector3(0.0f, 0.0f, 25.0f * s - 50.0f) : Vector3(0.0f, 0.0f, 0.0f);
}

float box_blob_angle(float s)
{
	return 0.5f * s;
}

BoxPart::BoxPart()
	: dsys::ScenePart("box", scene_file),
	  tracks(this, part_track_values("box"), true)
{
	if(!scene) missing("could not be loaded");
	// Its vertex program places vertices as the fixed pipeline would, so
	// an effect reading its render target may skip what lies off its meshes.
	meshes_bound_drawing = true;

	scene->set_ambient_light(Color(0.1f, 0.1f, 0.1f, 1.0f));
	scene->set_auto_clear(false);

	char name[] = "Sphere0x";
	for(int i = 0; i < source_count; i++) {
		name[sizeof name - 2] = '1' + i;
		Object *obj = scene->get_object(name);
		if(!obj) {
			error("box: %s has no object %s", scene_file, name);
			exit(missing_content_status);
		}
		blob[i].obj = obj;
		blob[i].src.pos = Vector3(0.0f, 0.0f, 0.0f);
		blob[i].src.energy = obj->get_mesh().get_vertex_stats().max_dist;
		obj->set_timeline_mode(TIME_WRAP);
		obj->set_hidden(true);
	}

	Camera *cam = scene->get_active_camera();
	if(!cam) missing("has no camera");
	cam->set_position(Vector3(0.0f, 0.0f, -20.0f), LOCAL_PRS_TIME);
	cam->set_timeline_mode(TIME_WRAP);
	cam->set_fov(30.0f * pi / 180.0f);

	Object *box = scene->get_object("Box01");
	if(!box) missing("has no object Box01");
	box->set_hidden(true);

	sf = new ScalarField(grid_dim, Vector3(-grid_half, -grid_half, -grid_half),
			Vector3(grid_half, grid_half, grid_half));
	sf->set_evaluator(eval_func);

	unsigned int ps = get_shader(pixel_shader_file, SHADER_KIND_PIXEL);
	unsigned int vs = get_shader(vertex_shader_file, SHADER_KIND_VERTEX);
	if(!ps || !vs) {
		error("box: missing shader %s", !ps ? pixel_shader_file : vertex_shader_file);
		exit(missing_content_status);
	}
	gfx_prog = new GfxProg(vs, ps);
	gfx_prog->link();
	if(!gfx_prog->is_linked()) {
		error("box: could not link the GPU program from %s and %s",
				vertex_shader_file, pixel_shader_file);
		exit(missing_content_status);
	}

	blobj = new Object;
	blobj->set_dynamic(true);
	Material *mat = blobj->get_material_ptr();
	mat->diffuse_color = blob_color;
	mat->specular_color = Color(1.0f, 1.0f, 1.0f, 1.0f);
	// Its shader multiplies this power out: change both together.
	mat->specular_power = 60.0f;
	blobj->set_gfx_program(gfx_prog);
	// The ramp is looked up by lighting intensity: its ends must not wrap.
	blobj->set_texture_addressing(TEXADDR_CLAMP);
	blobj->set_highlight(true);
	blobj->set_highlight_color(Color(0.3f, 0.3f, 0.3f, 1.0f));
	// A missing ramp has been reported by the image loader.
	mat->set_texture(get_texture(palette_file), TEXSLOT_BASE);
	scene->add_object(blobj);
}

BoxPart::~BoxPart()
{
	// The objects go with the scene in the base class.
	for(int i = 0; i < source_count; i++) {
		blob[i].obj = 0;
	}
	blobj = 0;
	delete sf;
	sf = 0;
	// Built with the part: a part built again makes its own.
	delete gfx_prog;
	gfx_prog = 0;
}

void BoxPart::draw_part()
{
	float s = (float)time / 1000.0f;
	float pulse = box_pulse(s);

	fousk = box_wall_weight(s);
	float k = box_path_scale(fousk);
	MetaSource src[source_count];
	for(int i = 0; i < source_count; i++) {
		blob[i].src.pos = blob[i].obj->get_position(time) * k;
		src[i] = blob[i].src;
	}
	packed_sources = pack_sources(src);

	TriMesh *mesh = blobj->get_mesh_ptr();
	sf->triangulate(mesh, threshold, 0.75f * s, true);
	// The field grows inwards, so the extracted surface faces in.
	mesh->invert_winding();

	float a = box_blob_angle(s);
	blobj->set_rotation(Vector3(a, 0.0f, 0.0f), LOCAL_PRS_TIME);
	blobj->rotate(Vector3(0.0f, a, 0.0f), LOCAL_PRS_TIME);

	gfx_prog->set_parameter("foo", pulse);
	// A width in pixels: in a reduced target, of that target's pixels.
	blobj->set_highlight_line_width(tracks.value("outline", box_outline_width(s)) * dsys::drawing_scale());
	blobj->set_position(box_blob_position(s), LOCAL_PRS_TIME);
	Color color(tracks.value("color.r", blob_color.r), tracks.value("color.g", blob_color.g),
			tracks.value("color.b", blob_color.b), blob_color.a);
	blobj->get_material_ptr()->diffuse_color = color;
	// The ramp holds the blob's own colour: a tracked one scales it.
	gfx_prog->set_parameter("tint", Vector3(color.r / blob_color.r, color.g / blob_color.g,
			color.b / blob_color.b));

	dsys::end_phase("box.field");
	tracks.begin_camera(dynamic_cast<TargetCamera*>(scene->get_active_camera()), time);
	scene->render(time);
	tracks.end_camera();
}
