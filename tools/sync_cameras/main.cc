// Samples where the platform and greetings cameras looked when their gaze
// hung under the scenes' keyframed "Sphere01", and writes it as the parts'
// target tracks: offsets from where the sphere starts, one candidate key a
// row, linear, keeping only the keys that a straight line between their
// neighbours would miss by more than a fiftieth of a unit, each value at
// the project's six significant digits. Then writes the sync editor's
// project of the show from the track files it wrote, so the project and
// the files agree exactly, and a file of no key for every other track the
// show offers.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "director/show_project.h"
#include "director/show_sync.h"
#include "quelmar/camera.h"
#include "quelmar/gfx_context.h"
#include "quelmar/object.h"
#include "quelmar/scene.h"
#include "quelmar/scene_loader.h"
#include "sync/rocket_project.h"
#include "sync/sync_tracks.h"
#include "sync/track_file.h"

namespace {

const float tolerance = 0.02f;

struct Flight {
	const char *part;
	const char *scene;
	unsigned long start_ms, end_ms;  // where the demo script runs the part
	unsigned long time_divisor;      // the part plays its scene this many times slower
};

const Flight flights[] = {
	{"plat", "data/geom/6plat.3ds", 46080, 76800, 1},
	{"greets", "data/geom/flygreets.3ds", 86400, 122880, 2},
};

// Drops keys a straight line from the last kept key to a later one passes
// within tolerance of, for every row in between.
std::vector<SyncKey> thin(const std::vector<SyncKey> &all)
{
	std::vector<SyncKey> kept;
	if(all.empty()) return kept;
	kept.push_back(all.front());
	size_t from = 0;
	for(size_t i = 2; i < all.size(); i++) {
		const SyncKey &a = all[from], &b = all[i];
		bool fits = true;
		for(size_t j = from + 1; j < i && fits; j++) {
			float t = (float)(all[j].row - a.row) / (float)(b.row - a.row);
			fits = fabsf(a.value + (b.value - a.value) * t - all[j].value) <= tolerance;
		}
		if(!fits) {
			kept.push_back(all[i - 1]);
			from = i - 1;
		}
	}
	kept.push_back(all.back());
	return kept;
}

bool sample(const Flight &f, const std::string &out_base)
{
	Scene *scene = load_scene(f.scene);
	Object *sphere = scene ? scene->get_object("Sphere01") : 0;
	if(!sphere) {
		fprintf(stderr, "%s: no scene or no Sphere01\n", f.scene);
		return false;
	}
	XFormNode gaze;
	gaze.parent = sphere;
	Vector3 rest = sphere->get_position(0);

	std::vector<SyncKey> keys[3];
	unsigned long first = (unsigned long)ceil(sync_row_at((double)f.start_ms));
	unsigned long last = (unsigned long)floor(sync_row_at((double)f.end_ms));
	for(unsigned long row = first; row <= last; row++) {
		unsigned long local = (unsigned long)llround(row * sync_row_ms()) - f.start_ms;
		Vector3 d = gaze.get_position(local / f.time_divisor) - rest;
		float v[3] = {d.x, d.y, d.z};
		for(int k = 0; k < 3; k++) keys[k].push_back(SyncKey{(uint32_t)row, v[k], SYNC_LINEAR});
	}
	const char *axis[3] = {"x", "y", "z"};
	for(int k = 0; k < 3; k++) {
		std::string name = std::string(f.part) + ":target." + axis[k];
		std::vector<SyncKey> kept = thin(keys[k]);
		// At the project's precision, so that the project, the files and
		// what the editor sends back all hold the same values.
		for(SyncKey &key : kept) key.value = rocket_value(key.value);
		if(!write_track_file(track_file_path(out_base, name), kept)) return false;
		printf("%s: %zu keys (of %zu rows)\n", name.c_str(), kept.size(), keys[k].size());
	}
	delete scene;
	return true;
}

}  // namespace

int main(int argc, char **argv)
{
	if(argc != 3) {
		fprintf(stderr, "usage: sample_camera_tracks SHOW_DIR OUT_DIR\n");
		return 1;
	}
	char out_dir[4096];
	if(!realpath(argv[2], out_dir)) {
		perror(argv[2]);
		return 1;
	}
	std::string out_base = std::string(out_dir) + "/sync";
	if(chdir(argv[1]) == -1) {
		perror(argv[1]);
		return 1;
	}
	const char *cues = "data/tunesmithy_music.cues";
	set_show_row_grid(cues, (std::string(out_dir) + "/rows.conf").c_str());
	if(!create_graphics_context(64, 48, false)) return 1;
	set_scene_data_path("data/img");
	bool ok = true;
	for(const Flight &f : flights) ok = sample(f, out_base) && ok;
	destroy_graphics_context();
	if(!ok) return 1;

	RocketProject project;
	std::string why, project_path = std::string(out_dir) + "/vendra.rocket";
	if(!make_show_project(out_base, cues, &project, &why)) {
		fprintf(stderr, "%s\n", why.c_str());
		return 1;
	}
	if(!write_rocket_project(project_path, project)) return 1;
	// Every track the show offers has its file, keyed or not: the editor's
	// export then only changes files that are already there.
	if(!write_project_tracks(project, out_base)) return 1;
	printf("%s: %zu tracks, %u rows, %zu bookmarks\n", project_path.c_str(), project.tracks.size(),
			project.rows, project.bookmarks.size());
	return 0;
}
