#include "p_plat.h"
#include "dsys/phase_probe.h"

#include <stdlib.h>

#include <algorithm>

#include <vector>

#include "common/log.h"
#include "sync/show_tracks.h"
#include "quelmar/camera.h"
#include "quelmar/controller.h"
#include "quelmar/gfx_prog.h"
#include "quelmar/object.h"
#include "quelmar/particles.h"
#include "quelmar/primitives.h"
#include "quelmar/psys_params.h"
#include "quelmar/scene.h"
#include "quelmar/shaders.h"
#include "quelmar/texman.h"

namespace {

// Exit status when the part's content is missing: the show cannot run
// without it, and a launcher must not mistake that for a completed show.
const int missing_content_status = 1;

const char *const scene_file = "data/geom/6plat.3ds";
const char *const vertex_shader_file = "sdr/phong_v.glsl";
const char *const pixel_shader_file = "sdr/phong2_p.glsl";
const char *const shaded_material = "01 - Default";

// Fire first, then the sparks; owned here, not by the scene, so they are
// drawn after the scene with its camera.
std::vector<ParticleSystem*> particles;
TargetCamera *cam;     // the scene's camera; owned by the scene
Object *cam_target;    // the sphere the camera looks at first; taken out of the scene, owned here
std::vector<Object*> sky;  // the sky box's faces, owned by the scene
Color own_ambient;     // the scene's ambient light as loaded
GfxProg *prog;         // made and deleted with the part

const float sky_size = 40000.0f;
const int floor_face = 1;  // the model's own ground shows below instead
// The walls of the sky end this far below the eye: the ground (200 units
// below it, reaching 10000 out) hides them lower down from anywhere near the
// middle, and a software renderer would still pay for every hidden pixel.
const float sky_wall_bottom = -2000.0f;

struct SkyFace {
	Vector3 normal;  // into the cube
	Vector3 offset;
	const char *texture;
};

const SkyFace sky_faces[6] = {
	{Vector3(0, -1, 0), Vector3(0, 20000, 0), "data/img/py.jpg"},
	{Vector3(0, 1, 0), Vector3(0, -20000, 0), "data/img/ny.jpg"},
	{Vector3(0, 0, -1), Vector3(0, 0, 20000), "data/img/pz.jpg"},
	{Vector3(0, 0, 1), Vector3(0, 0, -20000), "data/img/nz.jpg"},
	{Vector3(-1, 0, 0), Vector3(20000, 0, 0), "data/img/px.jpg"},
	{Vector3(1, 0, 0), Vector3(-20000, 0, 0), "data/img/nx.jpg"}
};

// Moves the lower edge of a wall of the sky up to y, its texture
// coordinates with it, so that what is left shows exactly as before.
void cut_sky_wall(Object *face, float y)
{
	Vertex *v = face->get_mod_vertex_data();
	unsigned long count = face->get_vertex_count();
	float top = -1e30f, bottom = 1e30f;
	for(unsigned long i = 0; i < count; i++) {
		top = std::max(top, v[i].pos.y);
		bottom = std::min(bottom, v[i].pos.y);
	}
	if(y <= bottom || y >= top) return;
	for(unsigned long i = 0; i < count; i++) {
		if(v[i].pos.y != bottom) continue;
		float a = (y - bottom) / (top - bottom);
		for(unsigned long j = 0; j < count; j++) {
			// The vertex above it on the same vertical edge.
			if(v[j].pos.y != top || v[j].pos.x != v[i].pos.x || v[j].pos.z != v[i].pos.z) continue;
			for(TexCoord &tc : v[i].tex) {
				TexCoord up = v[j].tex[&tc - v[i].tex];
				tc.u += (up.u - tc.u) * a;
				tc.v += (up.v - tc.v) * a;
			}
		}
		v[i].pos.y = y;
	}
}

// Five faces of a sky box around the origin, lit by their white emission
// so they show their textures at full brightness. Missing textures have
// been reported by the image loader.
void make_skycube(Scene *scene)
{
	Object *face[6];
	Texture *tex[6];
	for(int i = 0; i < 6; i++) {
		face[i] = new ObjPlane(sky_faces[i].normal, Vector2(sky_size, sky_size), 0);
		face[i]->translate(sky_faces[i].offset, LOCAL_PRS_TIME);
		tex[i] = get_texture(sky_faces[i].texture);
	}
	for(int i = 0; i < 6; i++) {
		face[i]->get_material_ptr()->emissive_color = Color(1.0f, 1.0f, 1.0f, 1.0f);
		if(i == floor_face) {
			delete face[i];
			continue;
		}
		if(sky_faces[i].normal.y == 0.0f) {
			// Cut in the object's own space: the walls' offsets are level.
			cut_sky_wall(face[i], sky_wall_bottom);
		}
		face[i]->get_material_ptr()->set_texture(tex[i], TEXSLOT_BASE);
		face[i]->set_texture_addressing(TEXADDR_CLAMP);
		scene->add_object(face[i]);
		sky.push_back(face[i]);
	}
}

ParticleSystem *load_psys(const char *fname)
{
	ParticleSystem *ps = new ParticleSystem;
	if(!psys::load_particle_sys_params(fname, ps->get_params())) {
		error("plat: could not load the particle description %s", fname);
		exit(missing_content_status);
	}
	return ps;
}

// The fire in its bowl and the swinging sparks.
void make_psys(Scene *)
{
	ParticleSystem *fire = load_psys("data/psys/fire.psys");
	fire->set_position(Vector3(0.0f, 35.0f, 71.0f), LOCAL_PRS_TIME);
	particles.push_back(fire);

	ParticleSystem *red = load_psys("data/psys/red.psys");
	red->set_position(Vector3(0.0f, 80.0f, 0.0f), LOCAL_PRS_TIME);
	particles.push_back(red);
	add_spark_swing(red);
}

[[noreturn]] void missing(const char *what)
{
	error("plat: %s %s", scene_file, what);
	exit(missing_content_status);
}

}  // namespace

void add_spark_swing(XFormNode *node)
{
	struct Swing {
		ControllerClass func;
		unsigned int axis;
		float freq, ampl;
	};
	const Swing swings[3] = {
		{CTRL_SIN, CTRL_X, 1.0f, 100.0f},
		{CTRL_COS, CTRL_Z, 1.5f, 75.0f},
		{CTRL_SIN, CTRL_Y, 1.8f, 20.0f}
	};
	for(const Swing &sw : swings) {
		MotionController ctrl(sw.func, TIME_FREE);
		ctrl.set_sin_func(sw.freq, sw.ampl, 0.0f);
		ctrl.set_control_axis(sw.axis);
		node->add_controller(ctrl, CTRL_TRANSLATION);
	}
}

PlatPart::PlatPart()
	: dsys::ScenePart("plat", scene_file),
	  tracks(this, part_track_values("plat"), true)
{
	if(!scene) missing("could not be loaded");

	// The ground goes after the platforms and the rocks over it, so that a
	// software renderer shades none of the ground they hide; the sky goes
	// last for the same reason.
	Object *ground = scene->get_object("Ground");
	if(!ground) missing("has no object Ground");
	scene->remove_object(ground);
	scene->add_object(ground);
	sky.clear();
	make_skycube(scene);
	own_ambient = scene->get_ambient_light();
	make_psys(scene);

	cam = dynamic_cast<TargetCamera*>(scene->get_active_camera());
	if(!cam) missing("has no target camera");
	cam->set_clipping_plane(50000.0f, CLIP_FAR);
	cam->set_position(Vector3(0.0f, 0.0f, 0.0f), LOCAL_PRS_TIME);
	cam->target.set_position(Vector3(0.0f, 0.0f, 0.0f), LOCAL_PRS_TIME);
	cam->set_fov(55.0f * 3.1415927f / 180.0f);

	cam_target = scene->get_object("Sphere01");
	if(!cam_target) missing("has no object Sphere01");
	scene->remove_object(cam_target);
	// The camera looks where the sphere starts; where its gaze goes from
	// there is the part's target tracks (show/sync), sampled from the
	// sphere's path.
	cam->target.set_position(cam_target->get_position(0), LOCAL_PRS_TIME);

	unsigned int vs = get_shader(vertex_shader_file, SHADER_KIND_VERTEX);
	unsigned int ps = get_shader(pixel_shader_file, SHADER_KIND_PIXEL);
	prog = new GfxProg(vs, ps);
	prog->link();
	// A program missing one of its shaders may still link, so both are
	// checked too.
	if(!vs || !ps || !prog->is_linked()) {
		error("plat: could not build the GPU program from %s and %s",
				vertex_shader_file, pixel_shader_file);
		exit(missing_content_status);
	}

	for(Object *obj : *scene->get_object_list()) {
		if(obj->get_material_ptr()->name == shaded_material) {
			obj->set_gfx_program(prog);
		}
	}

	scene->set_auto_clear(false);
}

PlatPart::~PlatPart()
{
	for(ParticleSystem *ps : particles) {
		delete ps;
	}
	particles.clear();
	cam = 0;
	sky.clear();
	delete cam_target;
	cam_target = 0;
	delete prog;
	prog = 0;
}

void PlatPart::advance(unsigned long t)
{
	dsys::ScenePart::advance(t);
	psys::set_global_time(t);
	for(ParticleSystem *ps : particles) ps->update(Vector3(0.0f, 0.0f, 0.0f));
}

void PlatPart::draw_part()
{
	float brightness = tracks.value("sky", 1.0f);
	for(Object *face : sky) face->get_material_ptr()->emissive_color = Color(brightness, brightness, brightness, 1.0f);
	float ambient = tracks.value("ambient", -1.0f);
	scene->set_ambient_light(ambient < 0.0f ? own_ambient : Color(ambient, ambient, ambient, 1.0f));

	tracks.begin_camera(cam, time);
	scene->render(time);
	dsys::end_phase("plat.scene");

	// The systems draw with the camera the scene has just set up.
	psys::set_global_time(time);
	for(ParticleSystem *ps : particles) {
		ps->update(Vector3(0.0f, 0.0f, 0.0f));
		ps->draw();
	}
	tracks.end_camera();
}
