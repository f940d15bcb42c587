// The editor's export: every track whose keys changed written to its file,
// without losing what the files held. Keys are compared as the editor's
// project holds them (six significant digits), so a track the editor sent
// back unchanged keeps its file byte for byte, and an export that changes
// no key writes nothing at all. Before any file changes, the track files
// of the directory are copied to "<dir>/previous/<date>-<time>/" (the
// newest few such sets are kept), and the log says per changed track how
// many keys its file had and has now; a track that had keys and has none
// is named in a warning.
#ifndef SYNC_TRACK_EXPORT_H_
#define SYNC_TRACK_EXPORT_H_

#include <string>

// How many earlier sets an export keeps under previous/.
const int sync_kept_exports = 10;

struct TrackExport {
	int changed = 0;      // tracks whose keys differ from their file's (a missing file has none)
	int written = 0;      // of them, files written
	int failed = 0;       // of them, files that could not be written
	int emptied = 0;      // tracks that had keys and have none now
	std::string kept_in;  // where the files before the export went, "" for nowhere
};

// Exports every track under base ("dir/prefix", as save_track_files).
TrackExport export_track_files(const std::string &base, int keep_sets = sync_kept_exports);

#endif  // SYNC_TRACK_EXPORT_H_
