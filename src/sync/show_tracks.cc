/*
 * Keeps one growing list of parts and the values each offers, seeded with the built-in parts in
 * build order, and derives the show's full list of track names from it. offer_part_tracks replaces
 * or appends an entry with camera off. It stores its strings through keep_name, so the pointers
 * held in the list stay valid after the caller's strings go. show_track_names puts the fade track
 * first, then walks the list, prefixing each value with its part's name.
 */
#include "sync/show_tracks.h"

#include <string.h>

#include <deque>

#include "dsys/show_fade.h"

namespace {

// Names that outlive every part offered under them: a part rebuilt with
// other values leaves the old ones here, which is a few bytes a rebuild.
const char *keep_name(const std::string &name)
{
	// A deque, because push_back never moves the strings it already holds, so pointers handed out
	// earlier stay valid.
	static std::deque<std::string> names;
	// A linear search by content: an equal name gets the same pointer back, so repeated offers add
	// no copies.
	for(const std::string &n : names) {
		if(n == name) return n.c_str();
	}
	names.push_back(name);
	return names.back().c_str();
}

std::vector<PartTrackOffer> &offers()
{
	// These entries give no third field, so camera keeps its default of true.
	static std::vector<PartTrackOffer> offers = {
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

}  // namespace

const std::vector<PartTrackOffer> &part_track_offers()
{
	return offers();
}

void offer_part_tracks(const char *part, const std::vector<std::string> &values)
{
	PartTrackOffer offer;
	offer.part = keep_name(part);
	for(const std::string &v : values) offer.values.push_back(keep_name(v));
	offer.camera = false;
	// Matched by content, not by pointer: a part offered again under a known name, built-in or
	// not, loses its camera tracks as well as its old values.
	for(PartTrackOffer &o : offers()) {
		if(strcmp(o.part, part) == 0) {
			o = offer;
			return;
		}
	}
	offers().push_back(offer);
}

const std::vector<const char *> &part_track_values(const char *part)
{
	for(const PartTrackOffer &o : part_track_offers()) {
		if(strcmp(o.part, part) == 0) return o.values;
	}
	// An unknown part gets a reference to this one shared empty list, which lives for the whole
	// run.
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
	std::vector<std::string> names = {dsys::show_fade_track};
	for(const PartTrackOffer &o : part_track_offers()) {
		if(o.camera) {
			// Example: a part "box" with camera gives "box:cam.fov" through "box:cam.roll", then
			// "box:outline".
			for(const char *v : camera_track_values()) names.push_back(std::string(o.part) + ":" + v);
		}
		for(const char *v : o.values) names.push_back(std::string(o.part) + ":" + v);
	}
	return names;
}
