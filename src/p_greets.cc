#include "p_greets.h"

#include <stdlib.h>

#include <list>
#include <vector>

#include "common/log.h"
#include "sync/show_tracks.h"
#include "quelmar/camera.h"
#include "quelmar/gfx_prog.h"
#include "quelmar/object.h"
#include "quelmar/primitives.h"
#include "quelmar/scene.h"
#include "quelmar/shaders.h"
#include "quelmar/texman.h"

namespace {

// Exit status when the greetings cannot be built: the show cannot run
// without them, and a launcher must not mistake that for a completed show.
const int missing_content_status = 1;

const char *const scene_file = "data/geom/flygreets.3ds";
const char *const vertex_shader_file = "sdr/teapot_v.glsl";
const char *const pixel_shader_file = "sdr/teapot_p.glsl";
const char *const lettering_material = "03 - Default";

TargetCamera *cam;  // the scene's camera, owned by the scene
Object *gaze;       // "Sphere01", taken out of the scene: where the camera looks first
std::vector<Object*> sky;  // the sky box's faces, owned by the scene
Color own_ambient;  // the scene's ambient light as loaded
GfxProg *prog;      // made and deleted with the part

// The sky box, five faces seen from inside; the floor stays open. The box
// is small enough for the camera's far plane and large enough that the
// lettering (which never flies farther than about 1500 units) stays in
// front of it.
void make_skycube(Scene *scene)
{
	const float size = 10000.0f;
	const float dist = 5000.0f;
	static const struct {
		Vector3 normal;
		const char *texture;
	} faces[] = {
		{Vector3(0.0f, -1.0f, 0.0f), "data/img/py.jpg"},
		{Vector3(0.0f, 1.0f, 0.0f), "data/img/ny.jpg"},
		{Vector3(0.0f, 0.0f, -1.0f), "data/img/pz.jpg"},
		{Vector3(0.0f, 0.0f, 1.0f), "data/img/nz.jpg"},
		{Vector3(-1.0f, 0.0f, 0.0f), "data/img/px.jpg"},
		{Vector3(1.0f, 0.0f, 0.0f), "data/img/nx.jpg"},
	};
	const int floor_face = 1;

	for(int i = 0; i < 6; i++) {
		ObjPlane *face = new ObjPlane(faces[i].normal, Vector2(size, size), 0);
		// Each face lies opposite its inward normal.
		face->translate(faces[i].normal * -dist, LOCAL_PRS_TIME);

		// Emissive only: the faces show their images whatever the lights.
		Material *mat = face->get_material_ptr();
		mat->emissive_color = Color(1.0f, 1.0f, 1.0f, 1.0f);
		mat->diffuse_color = Color(0.0f, 0.0f, 0.0f, 1.0f);
		// A missing image has been reported by the texture manager.
		mat->set_texture(get_texture(faces[i].texture), TEXSLOT_BASE);
		face->set_texture_addressing(TEXADDR_CLAMP);

		if(i == floor_face) {
			delete face;
		} else {
			scene->add_object(face);
			sky.push_back(face);
		}
	}
}

[[noreturn]] void fail(const char *what, const char *file)
{
	error("greets: %s %s", what, file);
	exit(missing_content_status);
}

}  // namespace

unsigned long greets_scene_time(unsigned long local_msec)
{
	return local_msec / 2;
}

GreetsPart::GreetsPart()
	: dsys::ScenePart("greets", scene_file),
	  tracks(this, part_track_values("greets"), true)
{
	// The base class has logged why the scene did not load.
	if(!scene) fail("could not load the scene", scene_file);
	clear_frame_as_part();

	sky.clear();
	make_skycube(scene);
	own_ambient = scene->get_ambient_light();

	cam = dynamic_cast<TargetCamera*>(scene->get_active_camera());
	if(!cam) fail("no target camera in", scene_file);
	cam->set_clipping_plane(50000.0f, CLIP_FAR);
	cam->set_position(Vector3(0.0f, 0.0f, 0.0f), LOCAL_PRS_TIME);
	cam->target.set_position(Vector3(0.0f, 0.0f, 0.0f), LOCAL_PRS_TIME);

	// The sphere is not drawn; its keyframed path leads the camera's gaze.
	gaze = scene->get_object("Sphere01");
	if(!gaze) fail("no object \"Sphere01\" in", scene_file);
	scene->remove_object(gaze);
	// Where the gaze goes from there is the part's target tracks
	// (show/sync), sampled from the sphere's path.
	cam->target.set_position(gaze->get_position(0), LOCAL_PRS_TIME);

	unsigned int vs = get_shader(vertex_shader_file, SHADER_KIND_VERTEX);
	unsigned int ps = get_shader(pixel_shader_file, SHADER_KIND_PIXEL);
	prog = new GfxProg(vs, ps);
	prog->link();
	// A program missing one of its shaders may still link, so both are
	// checked too.
	if(!vs || !ps || !prog->is_linked()) {
		error("greets: could not build the GPU program from %s and %s",
				vertex_shader_file, pixel_shader_file);
		exit(missing_content_status);
	}

	std::list<Object*> *objects = scene->get_object_list();
	for(Object *obj : *objects) {
		if(obj->get_material_ptr()->name == lettering_material) {
			obj->set_gfx_program(prog);
		}
	}
}

GreetsPart::~GreetsPart()
{
	sky.clear();
	delete gaze;
	gaze = 0;
	cam = 0;
	delete prog;
	prog = 0;
}

void GreetsPart::draw_part()
{
	float brightness = tracks.value("sky", 1.0f);
	for(Object *face : sky) face->get_material_ptr()->emissive_color = Color(brightness, brightness, brightness, 1.0f);
	float ambient = tracks.value("ambient", -1.0f);
	scene->set_ambient_light(ambient < 0.0f ? own_ambient : Color(ambient, ambient, ambient, 1.0f));

	unsigned long scene_time = greets_scene_time(time);
	tracks.begin_camera(cam, scene_time);
	scene->render(scene_time);
	tracks.end_camera();
}
