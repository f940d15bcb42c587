// A part that owns a scene and renders it at the part's local time.
#ifndef DSYS_SCENE_PART_H_
#define DSYS_SCENE_PART_H_

#include "dsys/part.h"

#include "math/matrix.h"

class Object;
class Scene;

namespace dsys {

// Grows the pixel rectangle lo..hi (x and y from the viewport's lower left)
// by the screen position of every vertex of the object's mesh, as view_proj
// and the viewport vp (x, y, width, height) place it: the corners of its
// bounds would often reach behind the camera while the mesh itself does
// not. False when a vertex lies at or behind the camera's plane, where the
// projection says nothing about the screen.
bool add_object_bounds(Object *obj, const Matrix4x4 &view_proj, const int *vp,
		float *lo, float *hi);

class ScenePart : public Part {
public:
	// Takes ownership of scene, which may be null (the part then draws
	// nothing until set_scene).
	ScenePart(const char *name, Scene *scene);
	// Loads the scene from a 3DS file; on failure logs the error and the
	// part has no scene.
	ScenePart(const char *name, const char *scene_file);
	// Destroys the scene, then the part.
	~ScenePart() override;

	// Replaces the scene pointer without destroying the old scene; the part
	// owns the new one.
	void set_scene(Scene *scene) { this->scene = scene; }
	Scene *get_scene() const { return scene; }

	// With meshes_bound_drawing: the screen rectangle round the vertices of
	// the objects the last render placed, when all lie ahead of the
	// camera and the scene has no particles.
	bool drawn_area(int *rect) const override;
	// The scene's particle systems run on to local time t.
	void advance(unsigned long t) override;

protected:
	Scene *scene;
	// Set by parts whose GPU programs leave every vertex where its mesh has
	// it, so that the meshes' bounds are where the part draws.
	bool meshes_bound_drawing = false;

	// Renders the scene at the local time; nothing without a scene.
	void draw_part() override;
	// Makes the part, not its scene, clear the frame before drawing: the
	// demo system then leaves its own clear out when the part comes first,
	// and a software renderer clears every pixel once. Needs the scene.
	void clear_frame_as_part();
};

}  // namespace dsys

#endif  // DSYS_SCENE_PART_H_
