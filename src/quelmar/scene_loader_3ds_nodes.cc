// Lights, cameras and the node hierarchy from a 3DS file.
#include <vector>

#include <lib3ds/camera.h>
#include <lib3ds/light.h>
#include <lib3ds/node.h>

#include "common/log.h"
#include "math/constants.h"
#include "quelmar/camera.h"
#include "quelmar/light.h"
#include "quelmar/object.h"
#include "quelmar/scene.h"
#include "quelmar/scene_loader.h"
#include "quelmar/scene_loader_3ds.h"

namespace {

// True when making parent the parent of node would make node its own
// ancestor.
bool makes_cycle(const XFormNode *node, const XFormNode *parent)
{
	for(const XFormNode *n = parent; n; n = n->parent) {
		if(n == node) return true;
	}
	return false;
}

}  // namespace

void load_lights(Lib3dsFile *file, Scene *scene, const char *fname)
{
	for(Lib3dsLight *rec = file->lights; rec; rec = rec->next) {
		if(rec->spot_light) continue;

		PointLight *light = new PointLight(Vector3(0.0f, 0.0f, 0.0f), Color(1.0f));
		light->name = name_of(rec->name);
		light->set_position(conv_vec(rec->position), LOCAL_PRS_TIME);
		Color col(rec->color[0], rec->color[1], rec->color[2], 1.0f);
		light->set_color(col, LIGHTCOL_DIFFUSE | LIGHTCOL_SPECULAR);
		light->set_intensity(rec->multiplier);

		// The keyframes alone place an animated light.
		if(load_keyframes(file, light->name.c_str(), LIB3DS_LIGHT_NODE, light)) {
			light->set_position(Vector3(0.0f, 0.0f, 0.0f), LOCAL_PRS_TIME);
		}

		if(!scene->add_light(light)) {
			warning("%s: light \"%s\" left out: the scene holds no more than %d lights",
					fname, light->name.c_str(), scene->get_max_lights());
			delete light;
		}
	}
}

void load_cameras(Lib3dsFile *file, Scene *scene, const char *)
{
	for(Lib3dsCamera *rec = file->cameras; rec; rec = rec->next) {
		TargetCamera *cam = new TargetCamera(Vector3(0.0f, 0.0f, -10.0f), Vector3(0.0f, 0.0f, 0.0f));
		cam->name = name_of(rec->name);
		cam->set_position(conv_vec(rec->position), LOCAL_PRS_TIME);
		cam->set_target(conv_vec(rec->target));
		// 3DS gives the horizontal angle in degrees, the engine the
		// vertical one in radians.
		cam->set_fov(rec->fov * pi / 180.0f / cam->get_aspect());

		if(load_keyframes(file, cam->name.c_str(), LIB3DS_CAMERA_NODE, cam)) {
			cam->set_position(Vector3(0.0f, 0.0f, 0.0f), LOCAL_PRS_TIME);
		}
		scene->add_camera(cam);
	}
}

void link_hierarchy(Lib3dsFile *file, Scene *scene, const char *fname)
{
	// Each object's points were placed in its own node's space; a parent
	// moves the node, so the points are placed again under the whole chain
	// once every link is made. Node-space to world at frame 0 without
	// parents, for each object:
	std::vector<Object*> objects(scene->get_object_list()->begin(), scene->get_object_list()->end());
	std::vector<Matrix4x4> own(objects.size());
	for(size_t i = 0; i < objects.size(); i++) {
		own[i] = objects[i]->get_prs(0).get_xform_matrix();
	}

	for(Object *obj : objects) {
		Lib3dsNode *node = lib3ds_file_node_by_name(file, obj->name.c_str(), LIB3DS_OBJECT_NODE);
		if(!node) continue;

		if(node->parent) {
			std::string parent_name = name_of(node->parent->name);
			XFormNode *parent = scene->get_node(parent_name.c_str());
			if(parent && makes_cycle(obj, parent)) {
				warning("%s: node \"%s\" cannot have \"%s\" as its parent: it would be its own ancestor",
						fname, obj->name.c_str(), parent_name.c_str());
			} else if(parent) {
				obj->parent = parent;
			}
		}

		for(Lib3dsNode *child = node->childs; child; child = child->next) {
			std::string child_name = name_of(child->name);
			XFormNode *child_node = scene->get_node(child_name.c_str());
			if(child_node) obj->children.push_back(child_node);
		}
	}

	for(size_t i = 0; i < objects.size(); i++) {
		Matrix4x4 to_node;
		if(!objects[i]->parent || !world_to_node(objects[i], &to_node)) continue;
		objects[i]->get_mesh_ptr()->apply_xform(to_node * own[i]);
		objects[i]->calculate_normals();
	}
}
