// Memory over reloads: loads the show as the program does, then builds
// each part again and again, as the director does when a file it read
// changes, and prints the resident memory after the first, the 20th and
// the 100th build, and how long the first and the last build took. A
// leak shows as memory that keeps growing.
//
// Then the same for the director's 'r', which takes up every file of the
// show directory again (a quarter as often).
//
//     cd build/show && ../bench/reload_memory [REPEATS]
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "resident_memory.h"
#include "common/log.h"
#include "common/timer.h"
#include "director/director.h"
#include "dsys/dsys.h"
#include "dsys/part.h"
#include "quelmar/gfx_context.h"
#include "quelmar/scene_loader.h"
#include "vendra.h"

// What repeating an action did: resident memory after the first, the 20th
// and the last time, and how long the first and the last took.
struct Repeats {
	double at1 = 0, at20 = 0, at_last = 0, first_ms = 0, last_ms = 0;
};

template <class Action>
Repeats repeat(int times, Action action)
{
	Repeats r;
	for(int k = 1; k <= times; k++) {
		double start = monotonic_msec();
		action();
		double took = monotonic_msec() - start;
		if(k == 1) {
			r.first_ms = took;
			r.at1 = resident_mb();
		}
		if(k == 20) r.at20 = resident_mb();
		r.last_ms = took;
	}
	r.at_last = resident_mb();
	return r;
}

int main(int argc, char **argv)
{
	int repeats = argc > 1 ? atoi(argv[1]) : 100;
	if(repeats < 20) repeats = 20;
	set_verbosity(1);
	if(!create_graphics_context(320, 240, false)) return 1;
	set_scene_data_path("data/img");
	std::vector<dsys::Part *> parts;
	create_parts(&parts);
	for(dsys::Part *p : parts) dsys::add_part(p);
	if(!dsys::start_demo()) return 1;

	printf("%-8s %9s %9s %9s %9s %9s\n", "part", "MB at 1", "at 20", "at last", "first ms", "last ms");
	for(size_t i = 0; i < parts.size(); i++) {
		std::string name = parts[i]->get_name();
		Repeats r = repeat(repeats, [&]() {
			delete parts[i];
			std::set<std::string> files;
			parts[i] = build_show_part(i, &files);
			dsys::add_part(parts[i]);
		});
		printf("%-8s %9.1f %9.1f %9.1f %9.0f %9.0f\n", name.c_str(), r.at1, r.at20, r.at_last,
				r.first_ms, r.last_ms);
		fflush(stdout);
	}

	// The director's 'r': every file of the show directory taken up again.
	std::vector<std::set<std::string>> files(parts.size());
	DirectorSetup setup = {&parts, &files, build_show_part, "data/tunesmithy_music.cues",
			"data/tunesmithy_music.ogg", "."};
	director_start(setup);
	int reloads = repeats / 4 > 20 ? repeats / 4 : 20;
	Repeats r = repeat(reloads, []() { director_key('r'); });
	printf("%-8s %9.1f %9.1f %9.1f %9.0f %9.0f   (%d times)\n", "all (r)", r.at1, r.at20, r.at_last,
			r.first_ms, r.last_ms, reloads);

	for(dsys::Part *p : parts) delete p;
	dsys::end_demo();
	destroy_graphics_context();
	return 0;
}
