/*
 * Links a part's value names to sync tracks named after the part's current name. The SyncTrack
 * pointers are cached per suffix and fetched again when the name changes. value and any_set go
 * through track, which calls follow_name first. begin_camera saves the camera and applies the set
 * tracks, and end_camera restores it, so the two must bracket one frame's drawing.
 */
#include "sync/part_tracks.h"

#include <string.h>

#include "sync/show_tracks.h"
#include "dsys/dsys.h"
#include "dsys/part.h"
#include "math/constants.h"
#include "quelmar/camera.h"
#include "sync/sync_tracks.h"

PartTracks::PartTracks(const dsys::Part *part, const std::vector<const char *> &values, bool camera)
	: part_(part)
{
	// The camera suffixes come first; tracks_ is indexed in step with suffixes_.
	if(camera) suffixes_.assign(camera_track_values().begin(), camera_track_values().end());
	for(const char *v : values) suffixes_.push_back(v);
	follow_name();
}

void PartTracks::follow_name()
{
	std::string prefix = part_->get_name() ? part_->get_name() : "";
	// The size test makes the first call fetch the tracks even when the name is empty and so
	// equals the initial prefix_.
	if(prefix == prefix_ && tracks_.size() == suffixes_.size()) return;
	prefix_ = prefix;
	tracks_.clear();
	for(const std::string &s : suffixes_) tracks_.push_back(sync_track(prefix_ + ":" + s));
}

SyncTrack *PartTracks::track(const char *name)
{
	follow_name();
	for(size_t i = 0; i < suffixes_.size(); i++) {
		// An unknown name gives null.
		if(suffixes_[i] == name) return tracks_[i];
	}
	return 0;
}

float PartTracks::value(const char *name, float own)
{
	SyncTrack *t = track(name);
	if(!t || !t->is_set()) return own;
	return t->value(sync_row_at((double)dsys::get_demo_time()));
}

bool PartTracks::any_set(const std::vector<const char *> &names)
{
	for(const char *n : names) {
		SyncTrack *t = track(n);
		if(t && t->is_set()) return true;
	}
	return false;
}

void PartTracks::begin_camera(TargetCamera *cam, unsigned long render_time)
{
	cam_ = 0;
	// With no camera track set, cam_ stays null and end_camera does nothing.
	if(!cam || !any_set(camera_track_values())) {
		return;
	}
	cam_ = cam;
	cam_prs_ = cam->get_local_prs();
	target_prs_ = cam->target.get_local_prs();
	cam_fov_ = cam->get_fov();
	cam_up_ = cam->get_up_vector();

	// Unset tracks give 0, so their axes are not moved.
	Vector3 eye(value("cam.x", 0.0f), value("cam.y", 0.0f), value("cam.z", 0.0f));
	Vector3 target(value("target.x", 0.0f), value("target.y", 0.0f), value("target.z", 0.0f));
	cam->translate(eye, LOCAL_PRS_TIME);
	cam->target.translate(target, LOCAL_PRS_TIME);
	SyncTrack *fov = track("cam.fov");
	// The track is in degrees, and the camera takes radians.
	if(fov->is_set()) cam->set_fov(value("cam.fov", 0.0f) * pi / 180.0f);
	float roll = value("cam.roll", 0.0f);
	if(roll != 0.0f) cam->roll(roll * pi / 180.0f, render_time);
}

void PartTracks::end_camera()
{
	if(!cam_) return;
	cam_->set_local_prs(cam_prs_);
	cam_->target.set_local_prs(target_prs_);
	cam_->set_fov(cam_fov_);
	cam_->set_up_vector(cam_up_);
	cam_ = 0;
}

// Builds the names from the current name without refreshing the cache, so it can stay const.
std::vector<std::string> PartTracks::names() const
{
	std::vector<std::string> out;
	std::string prefix = part_->get_name() ? part_->get_name() : "";
	for(const std::string &s : suffixes_) out.push_back(prefix + ":" + s);
	return out;
}
