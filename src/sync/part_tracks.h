// The values a part offers to sync tracks, each named "PART:NAME" after the
// name the part runs under (a part renamed by the script asks for tracks
// under its new name). A value whose track is not set is the part's own,
// untouched, so the part draws exactly as it does without tracks.
//
// Parts with a perspective camera also offer its lens and placement:
// cam.fov (vertical field of view, degrees, replacing the part's own),
// cam.x, cam.y, cam.z and target.x, target.y, target.z (offsets added to
// where the part puts the eye and the point looked at, in the scene's
// units) and cam.roll (degrees about the line of sight).
#ifndef SYNC_PART_TRACKS_H_
#define SYNC_PART_TRACKS_H_

#include <string>
#include <vector>

#include "quelmar/xform_node.h"

namespace dsys { class Part; }
class SyncTrack;
class TargetCamera;

class PartTracks {
public:
	// values: the part's own values (besides the camera's), by name.
	PartTracks(const dsys::Part *part, const std::vector<const char *> &values, bool camera);

	// The track's value at the current show time, or own when it is not set.
	float value(const char *name, float own);
	// Whether any of the named tracks is set.
	bool any_set(const std::vector<const char *> &names);

	// For one frame: puts the camera tracks that are set onto the camera
	// (roll taken about the line of sight at the part's render time);
	// end_camera puts the camera back exactly as it was.
	void begin_camera(TargetCamera *cam, unsigned long render_time);
	void end_camera();

	// Every track name the part offers, "PART:NAME".
	std::vector<std::string> names() const;

private:
	SyncTrack *track(const char *name);
	// Asks for every track again when the part runs under a new name.
	void follow_name();

	const dsys::Part *part_;
	std::vector<std::string> suffixes_;
	std::vector<SyncTrack *> tracks_;
	std::string prefix_;

	TargetCamera *cam_ = 0;  // the camera changed for this frame, or null
	PRS cam_prs_, target_prs_;
	float cam_fov_ = 0.0f;
	Vector3 cam_up_;
};

#endif  // SYNC_PART_TRACKS_H_
