/*
 * Renders an owned scene at the part's local time, estimates the screen rectangle the last render
 * covered by projecting every vertex of the visible meshes, and runs particle systems forward for
 * seeks; add_object_bounds grows one min/max pair shared across all objects.
 */
#include "dsys/scene_part.h"

#include <math.h>

#include <GL/gl.h>

#include "common/log.h"
#include "math/vmath.h"
#include "quelmar/object.h"
#include "quelmar/particles.h"
#include "quelmar/render_state.h"
#include "quelmar/scene.h"
#include "quelmar/scene_loader.h"

namespace dsys {

ScenePart::ScenePart(const char *name, Scene *scene)
	: Part(name), scene(scene)
{
}

ScenePart::ScenePart(const char *name, const char *scene_file)
	: Part(name), scene(0)
{
	scene = load_scene(scene_file);
	if(!scene) {
		// The part stays usable without a scene: draw_part, drawn_area and advance each check for
		// null.
		error("ScenePart: %s, failed loading scene: %s", name ? name : "(nameless)", scene_file);
	}
}

ScenePart::~ScenePart()
{
	delete scene;
}

bool add_object_bounds(Object *obj, const Matrix4x4 &view_proj, const int *vp,
		float *lo, float *hi)
{
	const GeometryArray<Vertex> *va = obj->get_mesh_ptr()->get_vertex_array();
	unsigned long n = va->get_count();
	const Vertex *v = va->get_data();
	Matrix4x4 m = view_proj * obj->get_world_matrix();
	for(unsigned long i = 0; i < n; i++) {
		const Vector3 &p = v[i].pos;
		Vector4 c = Vector4(p.x, p.y, p.z, 1.0f).transformed(m);
		// The negated test rejects NaN as well as w at or below 1e-4; dividing by such a w would
		// mirror or blow up the screen position.
		if(!(c.w > 1e-4f)) return false;
		// From clip space to pixels: x/w of -1 lands on vp[0] and +1 on vp[0] + vp[2], so with a
		// viewport 800 wide at 0, x/w of 0.5 gives 600.
		float x = vp[0] + (c.x / c.w * 0.5f + 0.5f) * vp[2];
		float y = vp[1] + (c.y / c.w * 0.5f + 0.5f) * vp[3];
		lo[0] = fminf(lo[0], x);
		lo[1] = fminf(lo[1], y);
		hi[0] = fmaxf(hi[0], x);
		hi[1] = fmaxf(hi[1], y);
	}
	return true;
}

bool ScenePart::drawn_area(int *rect) const
{
	// Particles are not projected, so any particle system leaves the area unknown.
	if(!meshes_bound_drawing || !scene || !scene->get_particle_sys_list()->empty()) return false;

	GLint vp[4];
	glGetIntegerv(GL_VIEWPORT, vp);
	Matrix4x4 view_proj = get_matrix(XFORM_PROJECTION) * get_matrix(XFORM_VIEW);
	// Starts inverted so the first vertex sets both bounds.
	float lo[2] = {HUGE_VALF, HUGE_VALF}, hi[2] = {-HUGE_VALF, -HUGE_VALF};
	for(Object *obj : *scene->get_object_list()) {
		if(obj->get_render_params().hidden) continue;
		if(!add_object_bounds(obj, view_proj, vp, lo, hi)) return false;
	}

	// Whole pixels round the bounds, within the viewport; empty when
	// nothing lies on it.
	int x0 = (int)floorf(fmaxf(lo[0], (float)vp[0]));
	int y0 = (int)floorf(fmaxf(lo[1], (float)vp[1]));
	int x1 = (int)ceilf(fminf(hi[0], (float)(vp[0] + vp[2])));
	int y1 = (int)ceilf(fminf(hi[1], (float)(vp[1] + vp[3])));
	rect[0] = x0;
	rect[1] = y0;
	rect[2] = x1 > x0 ? x1 - x0 : 0;
	rect[3] = y1 > y0 ? y1 - y0 : 0;
	return true;
}

void ScenePart::clear_frame_as_part()
{
	// The scene's own clear is turned off so the frame is cleared once, by Part::pre_draw.
	scene->set_auto_clear(false);
	set_clear(true);
}

void ScenePart::advance(unsigned long t)
{
	if(!scene || scene->get_particle_sys_list()->empty()) return;
	// The particle library's global clock is set before updating.
	psys::set_global_time(t);
	for(ParticleSystem *ps : *scene->get_particle_sys_list()) ps->update(Vector3(0.0f, 0.0f, 0.0f));
}

void ScenePart::draw_part()
{
	if(!scene) return;
	scene->render(time);
}

}  // namespace dsys
