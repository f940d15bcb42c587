/*
 * Builds a sync editor project from the track files on disk. The show's offered track names come
 * first, then any other track file in the track base's directory. Each track is filled with keys
 * from its file when that file exists. The row count and the bookmarks come from the music grid.
 * add_offered_tracks extends an existing project file, and write_project_tracks writes each track
 * back to its own file.
 */
#include "director/show_project.h"

#include <dirent.h>
#include <math.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "common/log.h"
#include "director/music_grid.h"
#include "sync/show_tracks.h"
#include "sync/sync_tracks.h"
#include "sync/track_file.h"

const char *const show_project_file = "sync/vendra.rocket";

namespace {

// The track names of every "<prefix>_*.track" under dir, sorted.
std::vector<std::string> track_files(const std::string &dir, const std::string &prefix)
{
	std::vector<std::string> names;
	DIR *d = opendir(dir.c_str());
	if(!d) return names;
	while(struct dirent *e = readdir(d)) {
		std::string name;
		if(decode_track_file_name(e->d_name, prefix, &name)) names.push_back(name);
	}
	closedir(d);
	std::sort(names.begin(), names.end());
	return names;
}

uint32_t row_of(double ms)
{
	// Rounds the fractional row to the nearest whole row.
	return (uint32_t)floor(sync_row_at(ms) + 0.5);
}

}  // namespace

bool make_show_project(const std::string &track_base, const char *cue_file, RocketProject *project,
		std::string *why)
{
	*project = RocketProject();
	// "sync/sync" gives dir "sync" and prefix "sync"; a base without a slash is looked for in ".".
	size_t slash = track_base.rfind('/');
	std::string dir = slash == std::string::npos ? "." : track_base.substr(0, slash);
	std::string prefix = slash == std::string::npos ? track_base : track_base.substr(slash + 1);

	std::vector<std::string> names = show_track_names();
	std::set<std::string> offered(names.begin(), names.end());
	for(const std::string &n : track_files(dir, prefix)) {
		// Track files the show does not offer are added after the offered names, already sorted by
		// track_files.
		if(!offered.count(n)) names.push_back(n);
	}
	uint32_t last_row = 0;
	for(const std::string &n : names) {
		RocketTrack track = {n, {}};
		std::string path = track_file_path(track_base, n);
		struct stat st;
		// A missing file leaves the track empty. Only a file that exists but fails to read stops
		// the build, and its path is put in front of *why.
		if(stat(path.c_str(), &st) == 0 && !read_track_file(path, &track.keys, why)) {
			*why = path + ": " + *why;
			return false;
		}
		if(!track.keys.empty()) last_row = std::max(last_row, track.keys.back().row);
		project->tracks.push_back(track);
	}

	MusicGrid grid;
	struct stat st;
	bool cues = cue_file && stat(cue_file, &st) == 0 && load_music_grid(cue_file, &grid);
	uint32_t rows_per_bar = row_of(grid.beat_ms * grid.beats_per_bar);
	// Rows reach the last key plus one bar. Example: last row 100 and 32 rows a bar gives 133
	// rows.
	project->rows = last_row + 1 + rows_per_bar;
	if(cues && grid.length_ms > 0) {
		// ceil counts a partial last row, so the rows cover the whole music.
		project->rows = std::max(project->rows, (uint32_t)ceil(sync_row_at(grid.length_ms)));
	}
	if(cues) {
		for(const MusicSection &s : grid.sections) project->bookmarks.push_back(row_of(s.start_ms));
	}
	return true;
}

bool add_offered_tracks(const std::string &path, int *added)
{
	*added = 0;
	struct stat st;
	// With no file there is nothing to extend: true, with *added at 0.
	if(stat(path.c_str(), &st) != 0) return true;
	RocketProject project;
	std::string why;
	if(!read_rocket_project(path, &project, &why)) {
		error("%s; the new tracks are not added to it", why.c_str());
		return false;
	}
	std::set<std::string> have;
	for(const RocketTrack &t : project.tracks) have.insert(t.name);
	for(const std::string &n : show_track_names()) {
		if(have.count(n)) continue;
		project.tracks.push_back(RocketTrack{n, {}});
		have.insert(n);
		++*added;
	}
	// The file is rewritten only when a track was added.
	if(!*added) return true;
	return write_rocket_project(path, project);
}

bool write_project_tracks(const RocketProject &project, const std::string &track_base)
{
	for(const RocketTrack &t : project.tracks) {
		// Stops at the first failed write; files written before it stay written.
		if(!write_track_file(track_file_path(track_base, t.name), t.keys)) return false;
	}
	return true;
}
