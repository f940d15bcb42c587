// Track files: what a show plays back without an editor. A track named N
// lives in "<base>_<encoded N>.track", where letters, digits, '.', '_' and
// '/' stay as they are and every other byte becomes '-' and two upper-case
// hex digits ("show:fade" -> "show-3Afade"). The content, in the machine's
// own byte order and without a header: an int32 key count, then per key
// an int32 row, a float32 value and a uint8 interpolation, packed (9 bytes
// a key), sorted by row.
#ifndef SYNC_TRACK_FILE_H_
#define SYNC_TRACK_FILE_H_

#include <string>
#include <vector>

#include "sync/sync_track.h"

// Where the show keeps its tracks, relative to the show directory.
extern const char *const sync_track_dir;   // "sync"
extern const char *const sync_track_base;  // "sync/sync"

std::string encode_track_name(const std::string &name);
// The track name a file name (without its directory) stands for; false
// for a name that is not "<prefix>_<encoded>.track" or does not decode.
bool decode_track_file_name(const std::string &fname, const std::string &prefix, std::string *name);
std::string track_file_path(const std::string &base, const std::string &name);

// Reads a track file. False with the reason when it is not one: cut short
// or too long, a negative count or row, rows out of order or repeated, an
// interpolation out of range, a value that is not a finite number.
bool read_track_file(const std::string &path, std::vector<SyncKey> *keys, std::string *why);
// Writes the keys, through a temporary file renamed into place, so that a
// reader never sees half a file. False after an error naming the file.
bool write_track_file(const std::string &path, const std::vector<SyncKey> &keys);

// Reads every "<base>_*.track" into the track it names (made when new),
// replacing its keys. A file that does not read is reported with an error
// naming it, and its track is left without keys. Returns how many loaded.
int load_track_files(const std::string &base);
// Loads the one file (a path as load_track_files finds them); false after
// an error naming it, the track then being left without keys.
bool load_track_file(const std::string &base, const std::string &path);
// Writes every track to its file under base, tracks without keys too (as
// files of no key), making the directory when it is missing. Returns how
// many were written.
int save_track_files(const std::string &base);

#endif  // SYNC_TRACK_FILE_H_
