// Converts between a folder of track files and the sync editor's project:
//
//   sync_project to-rocket TRACK_DIR PROJECT.rocket [--cues CUE_FILE] [--parts DIR] [--force]
//   sync_project to-tracks PROJECT.rocket TRACK_DIR
//
// to-rocket writes every track the show offers and every other track with
// a file in TRACK_DIR, with their keys; rows and bookmarks come from the
// music's cue file when one is given (the row grid also reads
// TRACK_DIR/rows.conf); --parts adds the tracks of the shader parts in DIR
// (the show's parts/). It does not replace a project that exists, whose
// bookmarks only the editor knows, unless told to with --force.
// to-tracks writes every track of the project to TRACK_DIR/sync_NAME.track
// as the show's export does: only tracks whose keys changed are written,
// the files they replace are kept under TRACK_DIR/previous/, and what
// changed is said track by track.
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/dir_watch.h"
#include "common/log.h"
#include "director/show_project.h"
#include "director/show_sync.h"
#include "shader_part_source.h"
#include "sync/show_tracks.h"
#include "sync/rocket_project.h"
#include "sync/sync_tracks.h"
#include "sync/track_export.h"

namespace {

int usage()
{
	fprintf(stderr, "usage: sync_project to-rocket TRACK_DIR PROJECT.rocket [--cues CUE_FILE] [--parts DIR] [--force]\n"
			"       sync_project to-tracks PROJECT.rocket TRACK_DIR\n");
	return 1;
}

bool is_dir(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The tracks of every shader part in dir, offered after the built-in
// parts' as the show offers them; a file that does not read is told of.
void offer_shader_part_tracks(const char *dir)
{
	std::vector<std::string> files;
	walk_tree(dir, [&files](const std::string &rel, bool is_dir) {
		if(!is_dir && rel.find('/') == std::string::npos && !shader_part_name(rel).empty()) files.push_back(rel);
	});
	std::sort(files.begin(), files.end());
	for(const std::string &f : files) {
		std::string path = std::string(dir) + "/" + f, text, why;
		ShaderPartSource src;
		std::ifstream in(path);
		std::stringstream buf;
		buf << in.rdbuf();
		if(!in || !parse_shader_part(path, buf.str(), &src, &why)) {
			fprintf(stderr, "%s; its tracks are left out\n", in ? why.c_str() : (path + ": cannot be read").c_str());
			continue;
		}
		offer_part_tracks(shader_part_name(f).c_str(), src.track_names());
	}
}

int to_rocket(int argc, char **argv)
{
	if(argc < 4) return usage();
	std::string dir = argv[2], out = argv[3];
	const char *cues = 0;
	bool force = false;
	for(int i = 4; i < argc; i++) {
		if(strcmp(argv[i], "--cues") == 0 && i + 1 < argc) {
			cues = argv[++i];
		} else if(strcmp(argv[i], "--parts") == 0 && i + 1 < argc) {
			offer_shader_part_tracks(argv[++i]);
		} else if(strcmp(argv[i], "--force") == 0) {
			force = true;
		} else {
			return usage();
		}
	}
	if(!is_dir(dir)) {
		fprintf(stderr, "%s: not a folder of track files\n", dir.c_str());
		return 1;
	}
	if(!force && access(out.c_str(), F_OK) == 0) {
		fprintf(stderr, "%s: exists; its bookmarks would be lost (--force replaces it)\n", out.c_str());
		return 1;
	}
	set_show_row_grid(cues, (dir + "/rows.conf").c_str());
	RocketProject project;
	std::string why;
	if(!make_show_project(dir + "/sync", cues, &project, &why)) {
		fprintf(stderr, "%s\n", why.c_str());
		return 1;
	}
	if(!write_rocket_project(out, project)) return 1;
	size_t keyed = 0;
	for(const RocketTrack &t : project.tracks) keyed += !t.keys.empty();
	printf("%s: %zu tracks (%zu with keys), %u rows, %zu bookmarks\n", out.c_str(), project.tracks.size(),
			keyed, project.rows, project.bookmarks.size());
	return 0;
}

int to_tracks(int argc, char **argv)
{
	if(argc != 4) return usage();
	std::string in = argv[2], dir = argv[3];
	RocketProject project;
	std::string why;
	if(!read_rocket_project(in, &project, &why)) {
		fprintf(stderr, "%s\n", why.c_str());
		return 1;
	}
	if(!is_dir(dir) && mkdir(dir.c_str(), 0777) == -1) {
		perror(dir.c_str());
		return 1;
	}
	// Through the tracks, as the editor's export goes.
	for(const RocketTrack &t : project.tracks) sync_track(t.name)->set_keys(t.keys);
	TrackExport done = export_track_files(dir + "/sync");
	return done.failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
	if(argc < 2) return usage();
	if(strcmp(argv[1], "to-rocket") == 0) return to_rocket(argc, argv);
	if(strcmp(argv[1], "to-tracks") == 0) return to_tracks(argc, argv);
	return usage();
}
