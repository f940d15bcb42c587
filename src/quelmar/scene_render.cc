// The scene's rendering passes: automatic reflection cube maps, particle
// update, clearing, camera and lights, the objects with optional stencil
// shadow volumes, particle drawing, and rendering time ranges to files.
#include "quelmar/scene.h"

#include <errno.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <GL/gl.h>

#include "common/log.h"
#include "dsys/fx.h"
#include "quelmar/camera.h"
#include "quelmar/draw.h"
#include "quelmar/light.h"
#include "quelmar/object.h"
#include "quelmar/particles.h"
#include "quelmar/render_state.h"
#include "quelmar/render_target.h"
#include "quelmar/screen_capture.h"

namespace {

// The direction each cube-map camera looks along, in cube_faces order.
const Vector3 targets[6] = {
	Vector3(1.0f, 0.0f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f),
	Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f),
	Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, -1.0f)
};

// Objects at least this opaque cast shadow volumes.
const float shadow_min_alpha = 0.995f;

// Render calls nested inside the drawing of a cube-map face see a depth
// above 0; the per-frame work happens only at depth 0.
int call_depth = -1;

}  // namespace

void Scene::render(unsigned long time)
{
	bool cube_maps_rendered = false;

	if(++call_depth == 0) {
		frame_poly_count = 0;
		::set_ambient_light(ambient_light);
		cube_maps_rendered = render_all_cube_maps(time);
		first_render = false;
		frame_count++;

		psys::set_global_time(time);
		for(ParticleSystem *ps : particle_systems) {
			ps->update(Vector3(0.0f, 0.0f, 0.0f));
		}
	}

	// Rendering the cube maps dirtied the frame buffer, so it is cleared
	// even when the caller clears it itself.
	if(auto_clear || cube_maps_rendered) {
		clear(background);
		clear_zbuffer_stencil(1.0f, 0);
	}

	if(active_camera) {
		active_camera->activate(time);
		setup_lights(time);

		if(!shadows) {
			render_objects(time);
		} else if(!light_count) {
			set_stencil_buffering(false);
			render_objects(time);
		} else {
			draw_objects_with_shadows(time);
		}

		render_particles(time);
	}

	call_depth--;
}

// One pass per shadow-casting light: the scene lit by the other lights,
// then the light's shadow volumes counted into the stencil buffer, then the
// scene lit by that light too wherever the stencil count is zero.
void Scene::draw_objects_with_shadows(unsigned long time)
{
	bool any_shadows = false;

	for(int i = 0; i < light_count; i++) {
		if(!lights[i]->casts_shadows()) continue;
		any_shadows = true;

		glDisable(GL_LIGHT0 + i);
		render_objects(time);

		set_zwrite(false);
		set_lighting(false);
		set_color_write(false, false, false, false);
		set_stencil_buffering(true);
		set_stencil_func(CMP_ALWAYS);

		set_stencil_op(SOP_KEEP, SOP_KEEP, SOP_INC);
		set_front_face(ORDER_CW);
		render_svol(i, time);

		set_stencil_op(SOP_KEEP, SOP_KEEP, SOP_DEC);
		set_front_face(ORDER_CCW);
		render_svol(i, time);

		set_stencil_op(SOP_KEEP, SOP_KEEP, SOP_KEEP);
		set_front_face(ORDER_CW);

		set_color_write(true, true, true, true);
		set_lighting(true);
		set_zwrite(true);
		clear_zbuffer(1.0f);
		set_stencil_buffering(true);
		set_stencil_reference(0);
		set_stencil_func(CMP_EQUAL);

		glEnable(GL_LIGHT0 + i);
		render_objects(time);
	}

	set_stencil_buffering(false);
	if(!any_shadows) {
		render_objects(time);
	}
}

void Scene::render_objects(unsigned long time)
{
	for(Object *obj : objects) {
		if(obj->get_render_params().hidden) continue;
		if(obj->render(time)) {
			frame_poly_count += obj->get_triangle_count();
		}
	}
}

void Scene::setup_lights(unsigned long time)
{
	int n = 0;
	for(Light *light : lights) {
		if(!light) continue;
		light->set_gl_light(n++, time);
	}
	// OpenGL has no light past the table's end.
	if(n < (int)lights.size()) {
		glDisable(GL_LIGHT0 + n);
	}
}

void Scene::render_svol(int light_index, unsigned long time)
{
	const Light *light = get_light(light_index);
	if(!light) return;
	const DirLight *dir_light = dynamic_cast<const DirLight*>(light);

	for(Object *obj : objects) {
		const RenderParams &rp = obj->get_render_params();
		if(rp.hidden || !rp.cast_shadows) continue;
		if(obj->get_material_ptr()->alpha <= shadow_min_alpha) continue;

		Matrix4x4 xform = obj->get_prs(time).get_xform_matrix();
		Matrix4x4 inv_xform = xform.inverse();

		// The light in the object's own space.
		Vector3 light_vec;
		if(dir_light) {
			light_vec = dir_light->get_direction().transformed(Matrix3x3(inv_xform));
		} else {
			light_vec = light->get_position(time).transformed(inv_xform);
		}

		TriMesh *volume = obj->get_mesh().get_shadow_volume(light_vec, dir_light != 0);
		if(!volume) continue;
		set_matrix(XFORM_WORLD, xform);
		draw(*volume->get_vertex_array(), *volume->get_index_array());
		delete volume;
	}
}

void Scene::render_particles(unsigned long)
{
	for(ParticleSystem *ps : particle_systems) {
		ps->draw();
	}
}

bool Scene::render_all_cube_maps(unsigned long time)
{
	bool rendered = false;

	for(Object *obj : objects) {
		if(obj->get_render_params().hidden) continue;
		const Material *mat = obj->get_material_ptr();
		if(!mat->auto_refl) continue;

		// 0 renders in the first frame only, 1 (or less) every frame, n
		// every n-th frame.
		int upd = mat->auto_refl_upd;
		bool due;
		if(upd < 2) {
			due = upd != 0 || first_render;
		} else {
			due = frame_count % (unsigned int)upd == 0;
		}
		if(!due) continue;

		Texture *env = mat->get_texture(TEXSLOT_ENV);
		if(env && env->get_type() == TEX_DIM_CUBE) {
			render_cube_map(obj, time);
			rendered = true;
		}
	}
	return rendered;
}

void Scene::render_cube_map(Object *obj, unsigned long time)
{
	const Material *mat = obj->get_material_ptr();
	Texture *cube = mat->get_texture(TEXSLOT_ENV);
	if(!cube || cube->get_type() != TEX_DIM_CUBE) {
		warning("tried to render_cube_map() on a non-cubemapped object");
		return;
	}
	if(obj->get_render_params().hidden) return;

	place_cube_camera(obj->get_position(time) + obj->get_pivot());

	Camera *prev_camera = active_camera;
	obj->set_hidden(true);

	// The reflection is tinted by the specular colour, scaled by the
	// material's reflection strength, multiplied into each face.
	Color tint = mat->specular_color * mat->env_intensity;

	for(int i = 0; i < 6; i++) {
		set_render_target(cube, cube_faces[i]);
		active_camera = cube_cams[i];
		clear(background);
		clear_zbuffer_stencil(1.0f, 0);
		render(time);

		set_alpha_blending(true);
		set_blend_func(BLEND_ZERO, BLEND_SRC_COLOR);
		dsys::overlay(0, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), tint, 0, false);
		set_alpha_blending(false);

		set_render_target(0);
	}

	active_camera = prev_camera;
	setup_lights(time);
	obj->set_hidden(false);
}

void Scene::place_cube_camera(const Vector3 &pos)
{
	for(int i = 0; i < 6; i++) {
		cube_cams[i]->set_position(pos, LOCAL_PRS_TIME);
		cube_cams[i]->set_target(pos + targets[i]);
	}
}

bool Scene::render_sequence(unsigned long start, unsigned long end, int fps, const char *dir)
{
	// More than 1000 frames a second would make the step 0 milliseconds.
	if(fps < 1 || fps > 1000) {
		error("render_sequence: %d frames per second is not within 1 to 1000", fps);
		return false;
	}
	if(!dir || !*dir) {
		error("render_sequence: no directory given");
		return false;
	}

	char prev_dir[PATH_MAX];
	if(!getcwd(prev_dir, sizeof prev_dir)) {
		error("render_sequence: could not get the working directory: %s", strerror(errno));
		return false;
	}

	struct stat st;
	if(stat(dir, &st) == -1 && mkdir(dir, 0770) == -1) {
		error("render_sequence: could not create directory %s: %s", dir, strerror(errno));
		return false;
	}
	if(chdir(dir) == -1) {
		error("render_sequence: could not enter directory %s: %s", dir, strerror(errno));
		return false;
	}

	warning("Sequence rendering is experimental; this may make the program unresponsive while it renders, be patient.");

	unsigned long step = 1000 / fps;
	for(unsigned long t = start; t < end; t += step) {
		render(t);
		screen_capture(0, IMG_FMT_TGA);

		// The progress bar inverts what lies under it.
		set_zbuffering(false);
		set_lighting(false);
		set_alpha_blending(true);
		set_blend_func(BLEND_ONE_MINUS_DST_COLOR, BLEND_ZERO);
		float done = (float)(t - start) / (float)(end - start);
		draw_scr_quad(Vector2(0.0f, 0.49f), Vector2(done, 0.51f), Color(1.0f));
		set_blend_func(BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA);
		set_alpha_blending(false);
		set_lighting(true);
		set_zbuffering(true);
		flip();

		if(t + step >= end) break;
	}

	if(chdir(prev_dir) == -1) {
		error("render_sequence: could not return to directory %s: %s", prev_dir, strerror(errno));
		return false;
	}
	return true;
}
