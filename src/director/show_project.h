// The sync editor's project of the show ("sync/vendra.rocket"): every
// track the show offers, in the order the show asks for them (so the
// editor's columns group by part), then any other track with a file, by
// name; the keys of the track files; rows enough for the whole music; a
// bookmark at the start of every section of the music's cue file. It is
// made from the track files alone, so the project and the files agree.
#ifndef DIRECTOR_SHOW_PROJECT_H_
#define DIRECTOR_SHOW_PROJECT_H_

#include <string>

#include "sync/rocket_project.h"

// The show's project file, in the show directory.
extern const char *const show_project_file;  // "sync/vendra.rocket"

// track_base: the track files' "dir/prefix" ("sync/sync"); cue_file: the
// music's cues, for the rows and the bookmarks (without it, rows for the
// last key and a bar more, and no bookmark). The row grid must be set
// (set_show_row_grid). False with *why naming a track file that does not
// read.
bool make_show_project(const std::string &track_base, const char *cue_file, RocketProject *project,
		std::string *why);

// Adds to the project file at path every track the show offers that it
// lacks (the tracks of shader parts, say), as empty columns after the
// others, leaving its tracks, keys, rows and bookmarks as they are.
// Nothing when the file does not exist or lacks nothing. False after an
// error naming the file when it cannot be read or written; *added counts
// the new tracks.
bool add_offered_tracks(const std::string &path, int *added);

// Writes every track of the project to its file under track_base; false
// after an error naming the file.
bool write_project_tracks(const RocketProject &project, const std::string &track_base);

#endif  // DIRECTOR_SHOW_PROJECT_H_
