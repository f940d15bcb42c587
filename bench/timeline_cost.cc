// What the director's timeline costs a frame: loads the show as the
// program does, and at a moment in every stretch of the script draws the
// frame and then, timed with the drawing finished before and after, the
// timeline over it (shown) or nothing (hidden), alternating, with the
// playhead moving a frame's time on each turn so its label is painted
// again as it is while the show plays. Prints the medians and the
// difference; then the same with the playhead still, one plain
// translucent rectangle over the timeline's rows for scale, and the cost
// of painting the timeline's still picture again (as after a zoom or a
// reload of the script).
//
//     cd build/show && ../bench/timeline_cost [WxH]
//
// Run on a quiet machine: under load the real times are noise; the
// processor time of every thread, printed too, is steadier.
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <SDL/SDL.h>

#include "common/log.h"
#include "common/timer.h"
#include "director/director.h"
#include "director/pixel_canvas.h"
#include "director/timeline.h"
#include "director/waveform.h"
#include "dsys/dsys.h"
#include "quelmar/gfx_context.h"
#include "quelmar/scene_loader.h"
#include "vendra.h"

namespace {

const unsigned long moments[] = {8000, 20000, 38000, 54000, 70000, 82000, 100000, 130000, 146000, 170000};
const int turns = 40;  // per moment, each shown and hidden

double fixed_now;
double read_fixed_now() { return fixed_now; }

std::string read_text_or_empty(const char *fname)
{
	std::string text;
	FILE *fp = fopen(fname, "r");
	if(!fp) return text;
	char buf[4096];
	size_t n;
	while((n = fread(buf, 1, sizeof buf, fp)) > 0) text.append(buf, n);
	fclose(fp);
	return text;
}

double process_cpu_msec()
{
	struct timespec ts;
	clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
	return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

double median(std::vector<double> v)
{
	std::sort(v.begin(), v.end());
	return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv)
{
	int w = 1024, h = 768;
	if(argc > 1 && sscanf(argv[1], "%dx%d", &w, &h) != 2) {
		fprintf(stderr, "usage: timeline_cost [WxH]\n");
		return 1;
	}
	set_verbosity(1);
	if(!create_graphics_context(w, h, false)) return 1;
	set_scene_data_path("data/img");
	std::vector<dsys::Part *> parts;
	create_parts(&parts);
	std::vector<std::set<std::string>> files(parts.size());
	for(dsys::Part *p : parts) dsys::add_part(p);
	dsys::set_clock_sources(read_fixed_now, 0);
	if(!dsys::start_demo()) return 1;
	DirectorSetup setup = {&parts, &files, build_show_part, "data/tunesmithy_music.cues",
		"data/tunesmithy_music.ogg", "."};
	director_start(setup);
	// The waveform, as it is once read.
	timeline_frame_drawn();
	while(!waveform_ready()) usleep(20000);

	std::vector<double> on, off, on_cpu, off_cpu;
	for(unsigned long t0 : moments) {
		show_seek(t0, true);
		for(int i = 0; i < 2 * turns; i++) {
			bool shown = i % 2 == 0;
			unsigned long t = t0 + (unsigned long)i * 17;
			fixed_now = t;
			show_seek(t, false);
			dsys::draw_frame(t, true);
			timeline_show(shown);
			glFinish();
			double start = monotonic_msec(), start_cpu = process_cpu_msec();
			timeline_draw();
			glFinish();
			(shown ? on : off).push_back(monotonic_msec() - start);
			(shown ? on_cpu : off_cpu).push_back(process_cpu_msec() - start_cpu);
		}
	}
	printf("timeline at %dx%d, %zu frames each: shown %.3f ms, hidden %.3f ms (medians); "
			"costs %.3f ms a frame\n", w, h, on.size(), median(on), median(off), median(on) - median(off));
	// The processor time of every thread (Mesa's drawing threads too): less
	// disturbed by other work on the machine than the real time.
	printf("processor time, every thread: shown %.3f ms, hidden %.3f ms (medians)\n", median(on_cpu),
			median(off_cpu));

	// For scale: the least a translucent quarter of the window costs, one
	// plain rectangle over the same rows.
	std::vector<double> plain;
	for(int i = 0; i < 100; i++) {
		dsys::draw_frame(moments[0], true);
		glFinish();
		double start = monotonic_msec();
		draw_window_rect(0, timeline_top(), w, h, 0x80ffffffu);
		glFinish();
		plain.push_back(monotonic_msec() - start);
	}
	printf("for scale, one plain translucent rectangle over the same rows: %.3f ms (median)\n",
			median(plain));
	// The same with the playhead still (a paused show): no label to paint.
	std::vector<double> still;
	timeline_show(true);
	for(int i = 0; i < 100; i++) {
		dsys::draw_frame(moments[0], true);
		glFinish();
		double start = monotonic_msec();
		timeline_draw();
		glFinish();
		still.push_back(monotonic_msec() - start);
	}
	printf("with the playhead still: %.3f ms (median)\n", median(still));

	// Painting the still picture again: each zoom step forces it.
	std::vector<double> repaint;
	timeline_show(true);
	for(int i = 0; i < 20; i++) {
		dsys::draw_frame(moments[0], true);
		glFinish();
		double start = monotonic_msec();
		timeline_script_taken(read_text_or_empty("demoscript"));
		timeline_draw();
		glFinish();
		repaint.push_back(monotonic_msec() - start);
	}
	printf("its still picture painted again (a zoom, a reload): %.3f ms (median)\n", median(repaint));

	timeline_release();
	dsys::end_demo();
	for(dsys::Part *p : parts) delete p;
	destroy_graphics_context();
	return 0;
}
