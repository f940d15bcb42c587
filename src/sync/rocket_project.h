// The sync editor's own project file (".rocket"), which the editor opens
// and saves: XML, its root <sync rows="N"> holding <tracks> and
// <bookmarks>. Each <track name="NAME"> holds its keys as
// <key row="R" value="V" interpolation="I"/> (I 0 step, 1 linear,
// 2 smooth, 3 ramp), one per row; tracks are in the editor's column
// order. Each <bookmark row="R"/> marks a row the editor jumps between.
// Values are written with six significant digits, as the editor does.
#ifndef SYNC_ROCKET_PROJECT_H_
#define SYNC_ROCKET_PROJECT_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "sync/sync_track.h"

struct RocketTrack {
	std::string name;
	std::vector<SyncKey> keys;  // sorted by row, one per row
};

struct RocketProject {
	uint32_t rows = 0;                // rows the editor shows
	std::vector<RocketTrack> tracks;  // in column order
	std::vector<uint32_t> bookmarks;  // sorted, each once
};

// Reads a project from text. False with *why ("line N: what is wrong")
// for anything that is not one: broken XML, another root, a key without
// its row, a value that is not a finite number, an interpolation out of
// range, two keys on one row, a track without a name.
bool parse_rocket_project(const std::string &text, RocketProject *project, std::string *why);
// The same from a file; *why then starts with the file's name.
bool read_rocket_project(const std::string &path, RocketProject *project, std::string *why);

// The value as a project keeps it: six significant digits. Two values
// with the same project value are the same to the editor, and a value
// that is one already comes back unchanged.
float rocket_value(float value);

std::string format_rocket_project(const RocketProject &project);
// Writes through a temporary file renamed into place. False after an
// error naming the file.
bool write_rocket_project(const std::string &path, const RocketProject &project);

#endif  // SYNC_ROCKET_PROJECT_H_
