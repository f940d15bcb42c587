// The scene's lists: what it holds, who owns it and how it is looked up.
// The rendering passes are in scene_render.cc.
#include "quelmar/scene.h"

#include <string.h>

#include <algorithm>

#include "gfx/curves.h"
#include "math/constants.h"
#include "quelmar/camera.h"
#include "quelmar/light.h"
#include "quelmar/object.h"
#include "quelmar/particles.h"
#include "quelmar/render_state.h"
#include "quelmar/sky.h"

namespace {

// An object counts as transparent below this alpha, as it does for the
// object's automatic blending.
const float opaque_alpha = 1.0f - 0.0001f;

// Walks the list front to back and returns the first item whose name compares equal, so a later
// item with the same name is never found; a null name returns null before any item is touched.
template <class T>
T *find_named(const std::list<T*> &list, const char *name)
{
	if(!name) return 0;
	for(T *item : list) {
		if(item->name == name) return item;
	}
	return 0;
}

// Only the first occurrence is erased, and the item is not deleted, so ownership goes back to the
// caller.
template <class T>
bool remove_first(std::list<T*> *list, const T *item)
{
	auto it = std::find(list->begin(), list->end(), item);
	if(it == list->end()) return false;
	list->erase(it);
	return true;
}

}  // namespace

Scene::Scene()
	: light_count(0), active_camera(0), shadows(false), halo_drawing(false), halo_size(10.0f),
	ambient_light(0.0f, 0.0f, 0.0f, 1.0f), fog(false), fog_color(1.0f, 1.0f, 1.0f, 1.0f),
	fog_start(0.0f), fog_end(0.0f), auto_clear(true), background(0.0f), first_render(true),
	frame_count(0), frame_poly_count(0), poly_count(0)
{
	// A zero or negative capability gives an empty light table, in which case add_light always
	// returns false.
	int max_lights = quelmar_state::sys_caps.max_lights;
	lights.assign(max_lights > 0 ? max_lights : 0, (Light*)0);

	// Each camera gets a 90° field of view and a 1:1 aspect, so the six faces tile the whole view
	// around the centre without gaps or overlap.
	for(int i = 0; i < 6; i++) {
		cube_cams[i] = new TargetCamera(Vector3(0.0f, 0.0f, -10.0f), Vector3(0.0f, 0.0f, 0.0f));
		cube_cams[i]->set_fov(half_pi);
		cube_cams[i]->set_aspect(1.0f);
		cube_cams[i]->set_frame_fit(false);  // square faces, whatever the frame
		cube_cams[i]->flip(false, true, false);
	}
	cube_cams[2]->set_up_vector(Vector3(0.0f, 0.0f, -1.0f));
	cube_cams[3]->set_up_vector(Vector3(0.0f, 0.0f, 1.0f));
}

Scene::~Scene()
{
	// Light slots past light_count hold null, and deleting null does nothing, so the whole table
	// can be walked.
	for(Object *obj : objects) delete obj;
	for(Camera *cam : cameras) delete cam;
	for(Light *light : lights) delete light;
	for(Curve *curve : curves) delete curve;
	for(ParticleSystem *ps : particle_systems) delete ps;
	for(TargetCamera *cam : cube_cams) delete cam;
}

void Scene::add_object(Object *obj)
{
	if(!obj) return;
	// An alpha of 0.5 goes to the back; 1.0 or 0.99995 counts as opaque and goes to the front, so
	// opaque A then B are stored as B, A.
	if(obj->get_material_ptr()->alpha < opaque_alpha) {
		objects.push_back(obj);
	} else {
		objects.push_front(obj);
	}
}

bool Scene::add_light(Light *light)
{
	if(!light || light_count >= (int)lights.size()) return false;
	lights[light_count++] = light;
	return true;
}

void Scene::add_camera(Camera *cam)
{
	if(!cam) return;
	cameras.push_back(cam);
	// Only the first camera added to a scene with no active camera becomes active; later ones
	// leave it unchanged.
	if(!active_camera) active_camera = cam;
}

void Scene::add_curve(Curve *curve)
{
	if(curve) curves.push_back(curve);
}

void Scene::add_particle_sys(ParticleSystem *psys)
{
	if(psys) particle_systems.push_back(psys);
}

bool Scene::remove_object(const Object *obj)
{
	return remove_first(&objects, obj);
}

bool Scene::remove_light(const Light *light)
{
	// Later slots shift down to keep the table packed: with three lights and slot 0 removed, slots
	// 1 and 2 move to 0 and 1, and slot 2 is set to null.
	for(int i = 0; i < light_count; i++) {
		if(lights[i] != light) continue;
		for(int j = i; j < light_count - 1; j++) {
			lights[j] = lights[j + 1];
		}
		lights[--light_count] = 0;
		return true;
	}
	return false;
}

bool Scene::remove_particle_sys(const ParticleSystem *psys)
{
	return remove_first(&particle_systems, psys);
}

Object *Scene::get_object(const char *name) const
{
	return find_named(objects, name);
}

Light *Scene::get_light(const char *name) const
{
	if(!name) return 0;
	for(int i = 0; i < light_count; i++) {
		if(lights[i]->name == name) return lights[i];
	}
	return 0;
}

Camera *Scene::get_camera(const char *name) const
{
	return find_named(cameras, name);
}

Curve *Scene::get_curve(const char *name) const
{
	return find_named(curves, name);
}

ParticleSystem *Scene::get_particle_sys(const char *name) const
{
	return find_named(particle_systems, name);
}

XFormNode *Scene::get_node(const char *name) const
{
	// An object shadows a light or camera of the same name, and a light shadows a camera.
	if(Object *obj = get_object(name)) return obj;
	if(Light *light = get_light(name)) return light;
	return get_camera(name);
}

Light *Scene::get_light(int i) const
{
	return i >= 0 && i < light_count ? lights[i] : 0;
}

TargetCamera *Scene::get_cube_camera(int i) const
{
	return i >= 0 && i < 6 ? cube_cams[i] : 0;
}

void Scene::set_fog(bool enable, const Color &col, float start, float end)
{
	fog = enable;
	// Disabling keeps the earlier colour and distances, so enabling again without arguments
	// replaces them with the defaults.
	if(enable) {
		fog_color = col;
		fog_start = start;
		fog_end = end;
	}
}

void Scene::add_skycube(float size, Texture *cube)
{
	add_object(create_skycube(size, cube));
}
