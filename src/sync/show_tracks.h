// The sync tracks the show offers, by part: one list that the parts take
// their tracks from and that the editor's project of the show is made
// from, so the two never differ. Every built-in part offers its camera's
// tracks (part_tracks.h) before its own look values. The list grows at
// start by the parts made from shader files, which have no camera.
#ifndef SYNC_SHOW_TRACKS_H_
#define SYNC_SHOW_TRACKS_H_

#include <string>
#include <vector>

struct PartTrackOffer {
	const char *part;                  // the name the part is built under
	std::vector<const char *> values;  // its own values, after the camera's
	bool camera = true;                // whether it offers the camera's tracks
};

// The parts in the order the show builds them.
const std::vector<PartTrackOffer> &part_track_offers();
// Adds a part's own values, without camera tracks, after the built-in
// parts; a part offered before under that name has its values replaced.
// The names are kept for the whole run.
void offer_part_tracks(const char *part, const std::vector<std::string> &values);
// The part's own values; none for a name that is not a part of the show.
const std::vector<const char *> &part_track_values(const char *part);
// The camera tracks every part offers, "cam.fov" first.
const std::vector<const char *> &camera_track_values();
// Every track of the show in the order it asks for them: "show:fade",
// then part by part its camera and its own values, "PART:NAME".
std::vector<std::string> show_track_names();

#endif  // SYNC_SHOW_TRACKS_H_
