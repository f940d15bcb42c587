/*
 * Writes the editor's changed tracks back to their files. export_track_files first reads every
 * known track's file and compares it with the track's keys through same_keys. Only when some track
 * differs does it make the directory, then (when any track file existed) copy the prefix's track
 * files into a new timestamped set under previous/ with keep_previous, then write the changed
 * tracks, then prune the oldest sets. The helpers share nothing but the previous_dir name and the
 * sorted listings that entries returns.
 */
#include "sync/track_export.h"

#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "common/log.h"
#include "sync/rocket_project.h"
#include "sync/sync_tracks.h"
#include "sync/track_file.h"

namespace {

const char *const previous_dir = "previous";

// Keys compared as the editor's project holds them: a value read back from
// the project is the same key as the file's when the two agree to six
// significant digits.
bool same_keys(const std::vector<SyncKey> &a, const std::vector<SyncKey> &b)
{
	// Keys are compared position by position, so the same keys in another order count as a change.
	if(a.size() != b.size()) return false;
	for(size_t i = 0; i < a.size(); i++) {
		if(a[i].row != b[i].row || a[i].interpolation != b[i].interpolation ||
				rocket_value(a[i].value) != rocket_value(b[i].value)) {
			return false;
		}
	}
	return true;
}

bool copy_file(const std::string &from, const std::string &to)
{
	FILE *in = fopen(from.c_str(), "rb");
	if(!in) return false;
	FILE *out = fopen(to.c_str(), "wb");
	if(!out) {
		fclose(in);
		return false;
	}
	char buf[8192];
	size_t n;
	bool ok = true;
	while(ok && (n = fread(buf, 1, sizeof buf, in)) > 0) ok = fwrite(buf, 1, n, out) == n;
	ok = !ferror(in) && ok;
	fclose(in);
	// The output's close is checked as well, since buffered bytes are only written out there; a
	// failed close makes the copy false.
	return fclose(out) == 0 && ok;
}

std::vector<std::string> entries(const std::string &dir)
{
	std::vector<std::string> names;
	DIR *d = opendir(dir.c_str());
	if(!d) return names;
	while(struct dirent *e = readdir(d)) {
		if(strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
	}
	closedir(d);
	// Set names are timestamps, so sorting them lists the oldest first, which prune_sets relies
	// on.
	std::sort(names.begin(), names.end());
	return names;
}

// "20261217-213005", the names sets are kept under; sorted by name, the
// oldest comes first. Further exports within the second get "-002" and on.
bool is_set_name(const std::string &name)
{
	if(name.size() != 15 && name.size() != 19) return false;
	for(size_t i = 0; i < name.size(); i++) {
		bool dash = i == 8 || i == 15;
		if(dash ? name[i] != '-' : !(name[i] >= '0' && name[i] <= '9')) return false;
	}
	return true;
}

std::string new_set_dir(const std::string &previous)
{
	char stamp[32];
	time_t now = time(0);
	struct tm tm;
	localtime_r(&now, &tm);
	strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
	// The first try has no suffix; on EEXIST it tries -002, -003 and on up to -999. Any other
	// mkdir error ends the search with "".
	for(int n = 1; n < 1000; n++) {
		char more[16];
		snprintf(more, sizeof more, "-%03d", n);
		std::string dir = previous + "/" + stamp + (n > 1 ? more : "");
		if(mkdir(dir.c_str(), 0777) == 0) return dir;
		if(errno != EEXIST) break;
	}
	return "";
}

// Copies the directory's track files into a new set; "" after an error.
std::string keep_previous(const std::string &dir, const std::string &prefix)
{
	std::string previous = dir + "/" + previous_dir;
	if(mkdir(previous.c_str(), 0777) == -1 && errno != EEXIST) {
		error("%s: cannot be made: %s; the export goes on without keeping the files it replaces",
				previous.c_str(), strerror(errno));
		return "";
	}
	std::string set = new_set_dir(previous);
	if(set.empty()) {
		error("%s: no folder could be made for the files the export replaces: %s", previous.c_str(),
				strerror(errno));
		return "";
	}
	// Every track file of the prefix is copied, changed or not, so a set holds the directory's
	// tracks as they were; a file that fails to copy is logged and the rest go on.
	for(const std::string &fname : entries(dir)) {
		std::string name;
		if(!decode_track_file_name(fname, prefix, &name)) continue;
		if(!copy_file(dir + "/" + fname, set + "/" + fname)) {
			error("%s: cannot be kept in %s/: %s", (dir + "/" + fname).c_str(), set.c_str(), strerror(errno));
		}
	}
	return set;
}

void remove_set(const std::string &set)
{
	for(const std::string &fname : entries(set)) unlink((set + "/" + fname).c_str());
	rmdir(set.c_str());
}

// Keeps the newest keep sets; anything else under previous/ is left alone.
void prune_sets(const std::string &dir, int keep)
{
	std::string previous = dir + "/" + previous_dir;
	std::vector<std::string> sets;
	for(const std::string &name : entries(previous)) {
		if(is_set_name(name)) sets.push_back(name);
	}
	// With 12 sets and keep 10, i runs over 0 and 1 and removes the two oldest; with keep or fewer
	// sets nothing is removed.
	for(size_t i = 0; i + keep < sets.size(); i++) remove_set(previous + "/" + sets[i]);
}

}  // namespace

TrackExport export_track_files(const std::string &base, int keep_sets)
{
	TrackExport result;
	size_t slash = base.rfind('/');
	std::string dir = slash == std::string::npos ? "." : base.substr(0, slash);
	std::string prefix = slash == std::string::npos ? base : base.substr(slash + 1);

	// What each file holds before the export.
	struct Track {
		const SyncTrack *track;
		bool had_file;
		std::vector<SyncKey> before;
		bool changed;
	};
	std::vector<Track> tracks;
	bool had_files = false;
	for(size_t i = 0; i < sync_track_count(); i++) {
		Track t = {sync_track_at(i), false, {}, false};
		std::string path = track_file_path(base, t.track->name()), why;
		t.had_file = access(path.c_str(), F_OK) == 0;
		// A file that does not read is replaced; a missing one is a track of
		// no key.
		bool readable = !t.had_file || read_track_file(path, &t.before, &why);
		// A file that exists but does not read counts as holding no keys and as changed, so it is
		// replaced.
		if(!readable) t.before.clear();
		t.changed = !readable || !same_keys(t.before, t.track->keys());
		result.changed += t.changed;
		had_files = had_files || t.had_file;
		tracks.push_back(t);
	}
	int unchanged = (int)tracks.size() - result.changed;
	// Returning here, before any mkdir, leaves the directory and previous/ untouched when nothing
	// changed.
	if(result.changed == 0) {
		info("sync: export: no key changed in %d tracks; nothing written to %s/", unchanged, dir.c_str());
		return result;
	}

	if(mkdir(dir.c_str(), 0777) == -1 && errno != EEXIST) {
		error("%s: cannot make the track directory: %s", dir.c_str(), strerror(errno));
		result.failed = result.changed;
		return result;
	}
	if(had_files) result.kept_in = keep_previous(dir, prefix);
	for(const Track &t : tracks) {
		if(!t.changed) continue;
		const std::vector<SyncKey> &now = t.track->keys();
		if(write_track_file(track_file_path(base, t.track->name()), now)) {
			result.written++;
		} else {
			result.failed++;
			continue;
		}
		// Emptied needs the old file to have read with keys; a file that did not read had its keys
		// cleared above, so it never counts as emptied.
		if(!t.before.empty() && now.empty()) {
			result.emptied++;
			warning("sync: export: %s had %zu keys and has none now%s%s", t.track->name().c_str(),
					t.before.size(), result.kept_in.empty() ? "" : "; they are kept in ",
					result.kept_in.c_str());
		} else {
			info("sync: export: %s: %zu keys, had %zu", t.track->name().c_str(), now.size(), t.before.size());
		}
	}
	char not_written[64] = "";
	if(result.failed) snprintf(not_written, sizeof not_written, " (%d could not be)", result.failed);
	info("sync: export: %d changed track%s written to %s/%s, %d unchanged left as they were%s%s",
			result.written, result.written == 1 ? "" : "s", dir.c_str(), not_written, unchanged,
			result.kept_in.empty() ? "" : "; the files before it are in ", result.kept_in.c_str());
	// Pruning runs after the new set exists, so that set is among the newest kept.
	prune_sets(dir, keep_sets);
	return result;
}
