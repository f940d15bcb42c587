// The editor's export: every track written to its file, without losing
// what the files held. Before any file changes, the track files of the
// directory are copied to "<dir>/previous/<date>-<time>/" (the newest
// few such sets are kept), and the log says per track how many keys its
// file had and has now; a track that had keys and has none is named in a
// warning.
#ifndef SYNC_TRACK_EXPORT_H_
#define SYNC_TRACK_EXPORT_H_

#include <string>

// How many earlier sets an export keeps under previous/.
const int sync_kept_exports = 10;

struct TrackExport {
	int written = 0;      // track files written
	int changed = 0;      // of them, files whose keys changed (a missing file had none)
	int emptied = 0;      // tracks that had keys and have none now
	std::string kept_in;  // where the files before the export went, "" for nowhere
};

// Writes every track under base ("dir/prefix", as save_track_files).
TrackExport export_track_files(const std::string &base, int keep_sets = sync_kept_exports);

#endif  // SYNC_TRACK_EXPORT_H_
