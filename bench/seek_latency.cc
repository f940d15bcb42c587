// How long the director's jumps take: loads the show as the program does,
// then for a moment in every stretch of the script jumps there from a
// moment elsewhere, draws the frame and waits for it, ten times, and
// prints the median and the worst per stretch. A jump is done when its
// frame is finished, as a show maker sees it.
//
//     cd build/show && ../bench/seek_latency [WxH]
//
// Run on a quiet machine: under load the figures are noise.
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include <GL/gl.h>

#include "common/log.h"
#include "common/timer.h"
#include "director/director.h"
#include "dsys/dsys.h"
#include "quelmar/draw.h"
#include "quelmar/gfx_context.h"
#include "quelmar/scene_loader.h"
#include "vendra.h"

namespace {

struct Stretch {
	unsigned long t;
	const char *name;
};

const Stretch stretches[] = {
	{8000, "intro"}, {20000, "tunnel"}, {38000, "box"}, {54000, "plat"},
	{70000, "box+plat"}, {82000, "dcurve"}, {100000, "greets"}, {130000, "cyl"},
	{146000, "cyl+tunnel"}, {170000, "credits"},
};
const int repeats = 10;

double fixed_now;
double read_fixed_now() { return fixed_now; }

}  // namespace

int main(int argc, char **argv)
{
	int w = 1024, h = 768;
	if(argc > 1 && sscanf(argv[1], "%dx%d", &w, &h) != 2) {
		fprintf(stderr, "usage: seek_latency [WxH]\n");
		return 1;
	}
	set_verbosity(1);
	if(!create_graphics_context(w, h, false)) return 1;
	set_scene_data_path("data/img");
	std::vector<dsys::Part *> parts;
	create_parts(&parts);
	for(dsys::Part *p : parts) dsys::add_part(p);
	dsys::set_clock_sources(read_fixed_now, 0);
	if(!dsys::start_demo()) return 1;
	std::vector<std::set<std::string>> files(parts.size());
	DirectorSetup setup = {&parts, &files, build_show_part, "data/tunesmithy_music.cues",
			"data/tunesmithy_music.ogg", "."};
	director_start(setup);
	dsys::set_paused(true);

	printf("jump, draw and finish one frame at %dx%d, %d times a stretch (ms)\n", w, h, repeats);
	printf("%-12s %8s %8s\n", "stretch", "median", "worst");
	size_t n = sizeof stretches / sizeof *stretches;
	for(size_t i = 0; i < n; i++) {
		std::vector<double> took;
		for(int k = 0; k < repeats; k++) {
			// From the stretch half the show away, so every jump crosses parts.
			unsigned long from = stretches[(i + n / 2) % n].t;
			fixed_now = from;
			show_seek(from, true);
			dsys::draw_frame(from, true);
			glFinish();

			double start = monotonic_msec();
			fixed_now = stretches[i].t;
			show_seek(stretches[i].t, true);
			dsys::draw_frame(stretches[i].t, true);
			glFinish();
			took.push_back(monotonic_msec() - start);
		}
		std::sort(took.begin(), took.end());
		printf("%-12s %8.1f %8.1f\n", stretches[i].name, took[took.size() / 2], took.back());
	}

	for(dsys::Part *p : parts) delete p;
	parts.clear();
	dsys::end_demo();
	destroy_graphics_context();
	return 0;
}
