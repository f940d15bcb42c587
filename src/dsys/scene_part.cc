#include "dsys/scene_part.h"

#include "common/log.h"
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
		error("ScenePart: %s, failed loading scene: %s", name ? name : "(nameless)", scene_file);
	}
}

ScenePart::~ScenePart()
{
	delete scene;
}

void ScenePart::draw_part()
{
	if(!scene) return;
	scene->render(time);
}

}  // namespace dsys
