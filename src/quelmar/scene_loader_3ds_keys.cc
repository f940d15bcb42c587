// Keyframes from 3DS tracks: the node is evaluated by lib3ds at every frame
// that carries a key on one of its tracks, and each evaluation becomes one
// engine keyframe.
#include <algorithm>

#include <lib3ds/node.h>

#include "quelmar/scene_loader.h"
#include "quelmar/scene_loader_3ds.h"
#include "quelmar/xform_node.h"

namespace {

// Appends the frames of a track's keys, in key order, that are not listed
// yet. A frame before 0 has no time in the engine's unsigned milliseconds.
template <class Key>
void collect_frames(const Key *keys, std::vector<int> *frames)
{
	for(const Key *key = keys; key; key = key->next) {
		int f = key->tcb.frame;
		if(f < 0) continue;
		if(std::find(frames->begin(), frames->end(), f) == frames->end()) {
			frames->push_back(f);
		}
	}
}

// A single key does not animate anything.
std::vector<int> animated(std::vector<int> frames)
{
	if(frames.size() < 2) frames.clear();
	return frames;
}

}  // namespace

std::vector<int> get_frames(const Lib3dsCameraData *cam)
{
	std::vector<int> frames;
	if(cam) collect_frames(cam->pos_track.keyL, &frames);
	return animated(frames);
}

std::vector<int> get_frames(const Lib3dsLightData *light)
{
	std::vector<int> frames;
	if(light) collect_frames(light->pos_track.keyL, &frames);
	return animated(frames);
}

std::vector<int> get_frames(const Lib3dsObjectData *obj)
{
	std::vector<int> frames;
	if(obj) {
		collect_frames(obj->pos_track.keyL, &frames);
		collect_frames(obj->rot_track.keyL, &frames);
		collect_frames(obj->scl_track.keyL, &frames);
	}
	return animated(frames);
}

bool load_keyframes(Lib3dsFile *file, const char *name, Lib3dsNodeTypes type, XFormNode *node)
{
	if(!file || !name || !*name || !node) return false;
	Lib3dsNode *node3ds = lib3ds_file_node_by_name(file, name, type);
	if(!node3ds) return false;

	std::vector<int> frames;
	switch(type) {
	case LIB3DS_CAMERA_NODE:
		frames = get_frames(&node3ds->data.camera);
		break;
	case LIB3DS_LIGHT_NODE:
		frames = get_frames(&node3ds->data.light);
		break;
	case LIB3DS_OBJECT_NODE:
		frames = get_frames(&node3ds->data.object);
		break;
	default:
		return true;
	}
	if(frames.empty()) return false;

	for(int f : frames) {
		lib3ds_node_eval(node3ds, (Lib3dsFloat)f);

		PRS prs;
		if(type == LIB3DS_OBJECT_NODE) {
			const Lib3dsObjectData &obj = node3ds->data.object;
			prs.position = conv_vec(obj.pos) - conv_vec(obj.pivot);
			prs.rotation = conv_quat(obj.rot);
			prs.scale = conv_vec(obj.scl);
		} else if(type == LIB3DS_CAMERA_NODE) {
			prs.position = conv_vec(node3ds->data.camera.pos);
		} else {
			prs.position = conv_vec(node3ds->data.light.pos);
		}
		node->add_keyframe(Keyframe(prs, frame_to_msec(f)));
	}

	// Evaluation changed the node's values: leave them as load_scene set
	// them, at frame 0.
	lib3ds_node_eval(node3ds, 0.0f);
	return true;
}
