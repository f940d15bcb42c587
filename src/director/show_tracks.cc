/*
 * Lists the sync tracks the show offers. A fixed table gives each part its own value names, and
 * every part also shares one camera set. show_track_names flattens these into "part:value" names,
 * placed after the fade track.
 */
#include "director/show_tracks.h"

#include <string.h>

#include "dsys/show_fade.h"

const std::vector<PartTrackOffer> &part_track_offers()
{
	static const std::vector<PartTrackOffer> offers = {
		{"box", {"outline", "color.r", "color.g", "color.b"}},
		{"plat", {"sky", "ambient"}},
		{"intro", {"width", "color.r", "color.g", "color.b"}},
		{"tunnel", {"glow", "bend"}},
		{"dcurve", {"width", "color.r", "color.g", "color.b"}},
		{"cyl", {"height", "spin"}},
		{"greets", {"sky", "ambient"}},
		{"credits", {"glow", "designs"}},
	};
	return offers;
}

const std::vector<const char *> &part_track_values(const char *part)
{
	for(const PartTrackOffer &o : part_track_offers()) {
		// An unknown part gets a static empty list, so the returned reference stays valid.
		if(strcmp(o.part, part) == 0) return o.values;
	}
	static const std::vector<const char *> none;
	return none;
}

const std::vector<const char *> &camera_track_values()
{
	static const std::vector<const char *> camera = {
		"cam.fov", "cam.x", "cam.y", "cam.z", "target.x", "target.y", "target.z", "cam.roll",
	};
	return camera;
}

std::vector<std::string> show_track_names()
{
	// The fade track comes first. Then, for each part in table order, the camera values come
	// before the part's own: "box:cam.fov" through "box:cam.roll", then "box:outline".
	std::vector<std::string> names = {dsys::show_fade_track};
	for(const PartTrackOffer &o : part_track_offers()) {
		for(const char *v : camera_track_values()) names.push_back(std::string(o.part) + ":" + v);
		for(const char *v : o.values) names.push_back(std::string(o.part) + ":" + v);
	}
	return names;
}
