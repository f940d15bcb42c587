// The scene: the container a demo part renders each frame. It owns every
// object, camera, light, curve and particle system added to it and holds
// the frame's global settings (ambient light, background, clearing,
// stencil shadows).
//
// render(time) is the frame's whole 3D pass: automatic reflection cube
// maps first (the scene drawn six times from each reflective object's
// centre into the object's cube map), then the particle systems advance,
// the buffers are cleared, the camera and the lights are set up, the
// objects are drawn (optionally once per shadow-casting light with stencil
// shadow volumes) and the particle systems are drawn.
//
// Objects are kept opaque first: an opaque object goes to the front of the
// list (so the one added last is drawn first), a transparent one to the
// back, in the order added.
//
// Rendering needs the GL context current and runs on the main thread.
#ifndef QUELMAR_SCENE_H_
#define QUELMAR_SCENE_H_

#include <list>
#include <vector>

#include "gfx/color.h"
#include "math/vector.h"

class Camera;
class Curve;
class Light;
class Object;
class ParticleSystem;
class TargetCamera;
class Texture;
class XFormNode;

class Scene {
public:
	// An empty scene whose light table has room for the max_lights
	// capability, and the six cube-map cameras.
	Scene();
	// Deletes everything added to the scene.
	~Scene();

	Scene(const Scene &) = delete;
	Scene &operator=(const Scene &) = delete;

	// Takes ownership. Opaque objects go to the front of the list,
	// transparent ones (material alpha below 0.9999) to the back. A null
	// object is ignored.
	void add_object(Object *obj);
	// Takes ownership when there is room in the light table. Returns false,
	// leaving the light to the caller, when the table is full or the light
	// is null.
	bool add_light(Light *light);
	// Takes ownership; the first camera becomes the active one when none
	// is set. A null camera is ignored.
	void add_camera(Camera *cam);
	// Take ownership; null is ignored.
	void add_curve(Curve *curve);
	void add_particle_sys(ParticleSystem *psys);

	// Take the first matching entry out without deleting it; false when it
	// is not in the scene. Later lights move down one place.
	bool remove_object(const Object *obj);
	bool remove_light(const Light *light);
	bool remove_particle_sys(const ParticleSystem *psys);

	// The first entry whose name equals name exactly, or null (also for a
	// null name).
	Object *get_object(const char *name) const;
	Light *get_light(const char *name) const;
	Camera *get_camera(const char *name) const;
	Curve *get_curve(const char *name) const;
	ParticleSystem *get_particle_sys(const char *name) const;
	// The object, else the light, else the camera of that name, or null.
	XFormNode *get_node(const char *name) const;

	std::list<Object*> *get_object_list() { return &objects; }
	std::list<Camera*> *get_camera_list() { return &cameras; }
	const std::list<Curve*> *get_curve_list() const { return &curves; }
	const std::list<ParticleSystem*> *get_particle_sys_list() const { return &particle_systems; }
	// The light in slot i (0 to get_light_count() - 1), or null.
	Light *get_light(int i) const;
	int get_light_count() const { return light_count; }
	// The size of the light table.
	int get_max_lights() const { return (int)lights.size(); }

	// The camera render draws through; it need not belong to the scene.
	void set_active_camera(Camera *cam) { active_camera = cam; }
	Camera *get_active_camera() const { return active_camera; }

	void set_ambient_light(const Color &col) { ambient_light = col; }
	Color get_ambient_light() const { return ambient_light; }
	// The clear colour.
	void set_background(const Color &col) { background = col; }
	Color get_background() const { return background; }
	// Whether render clears colour, depth and stencil first.
	void set_auto_clear(bool enable) { auto_clear = enable; }
	bool get_auto_clear() const { return auto_clear; }
	// Stencil shadow volumes for the shadow-casting lights.
	void set_shadows(bool enable) { shadows = enable; }
	bool get_shadows() const { return shadows; }

	// Fog and halo settings are kept for the caller; rendering does not
	// apply them. The colour and distances are stored only when enabling.
	void set_fog(bool enable, const Color &col = Color(1.0f), float start = 0.0f, float end = 1.0f);
	bool get_fog() const { return fog; }
	void set_halo_drawing(bool enable) { halo_drawing = enable; }
	void set_halo_size(float size) { halo_size = size; }

	// The scene's triangle total as set by the loader.
	void set_poly_count(unsigned long count) { poly_count = count; }
	unsigned long get_poly_count() const { return poly_count; }
	// Triangles of the objects drawn by the last render.
	unsigned long get_frame_poly_count() const { return frame_poly_count; }
	// Outermost renders so far.
	unsigned int get_frame_count() const { return frame_count; }

	// Adds a box of edge size around the origin, seen from inside, showing
	// the cube map on its faces (see sky.h).
	void add_skycube(float size, Texture *cube);

	// Renders the frame at the time (milliseconds).
	void render(unsigned long time = 0);

	// Renders start, start + 1000 / fps, ... up to end (exclusive) into
	// numbered TGA screenshots in dir (made with mode 0770 when missing),
	// with a progress bar on screen. Returns false after logging, having
	// rendered nothing, when fps is not within 1 to 1000 or dir cannot be
	// made or entered.
	bool render_sequence(unsigned long start, unsigned long end, int fps = 30,
			const char *dir = "frames");

	// ---- the passes of render ----

	// Draws every object that is not hidden; adds the drawn triangles to
	// the frame's count.
	void render_objects(unsigned long time);
	// Programs the lights into OpenGL lights 0, 1, ... and switches off the
	// next one.
	void setup_lights(unsigned long time);
	// Draws the shadow volumes of the shadow-casting objects for light i.
	void render_svol(int light_index, unsigned long time);
	void render_particles(unsigned long time);
	// Renders the cube maps that are due this frame; true when there were
	// any.
	bool render_all_cube_maps(unsigned long time);
	// Renders the six faces of the object's environment cube map from its
	// centre, the object hidden. Warns and does nothing when the
	// environment slot holds no cube map.
	void render_cube_map(Object *obj, unsigned long time);
	// Moves the six cube-map cameras to pos, each aimed along its axis.
	void place_cube_camera(const Vector3 &pos);

	// The camera of cube face i (0 to 5, in cube_faces order), or null.
	TargetCamera *get_cube_camera(int i) const;

private:
	std::vector<Light*> lights;   // max_lights slots, used ones packed from 0
	int light_count;
	std::list<Camera*> cameras;
	TargetCamera *cube_cams[6];   // owned; in cube_faces order
	std::list<Object*> objects;   // opaque ones ahead of transparent ones
	std::list<Curve*> curves;
	std::list<ParticleSystem*> particle_systems;
	Camera *active_camera;
	bool shadows;
	bool halo_drawing;
	float halo_size;
	Color ambient_light;
	bool fog;
	Color fog_color;
	float fog_start, fog_end;
	bool auto_clear;
	Color background;
	bool first_render;            // until the first outermost render
	unsigned int frame_count;     // outermost renders so far
	unsigned long frame_poly_count;
	unsigned long poly_count;

	void draw_objects_with_shadows(unsigned long time);
};

#endif  // QUELMAR_SCENE_H_
