#include "director/frame_strip.h"

#include <stdio.h>

#include <GL/gl.h>

#include <algorithm>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "common/timer.h"
#include "director/pixel_canvas.h"
#include "dsys/phase_probe.h"
#include "quelmar/gfx_context.h"

namespace {

const double history_ms = 5000;   // the graph's span
const double graph_top_ms = 50;   // the frame time at the graph's top
const double min_shown_ms = 0.05; // phases below this are left out of the list

bool shown;
std::deque<std::pair<double, double>> frames;  // when drawn, how long since the one before
double last_frame_ms = -1;

typedef std::vector<std::pair<std::string, double>> Phases;
Phases phases, last_phases;  // this frame's so far; the last whole frame's
double last_total;           // the last whole frame's drawing
double phase_mark;

PixelCanvas canvas;
Texture *picture;

void time_phase(const char *phase)
{
	glFinish();
	double now = monotonic_msec();
	phases.push_back({phase, now - phase_mark});
	phase_mark = now;
}

std::string ms_text(double ms)
{
	char buf[32];
	snprintf(buf, sizeof buf, "%.1f ms", ms);
	return buf;
}

void paint(int w, int h, int px)
{
	canvas.reset(w, h);
	canvas.fill(0, 0, w, h, 0xc0101018u);
	int graph_w = w * 3 / 5, graph_h = h - px - 8, gy = px + 6;
	canvas.text(4, 2, px, "frame times, last 5 s", 0xd0d0d0);
	// The graph: one column a frame interval, from the right edge back.
	double newest = frames.empty() ? 0 : frames.back().first;
	for(const auto &f : frames) {
		int x1 = graph_w - (int)((newest - f.first) * graph_w / history_ms);
		int x0 = x1 - std::max(1, (int)(f.second * graph_w / history_ms));
		int bar = (int)(std::min(f.second, graph_top_ms) * graph_h / graph_top_ms);
		uint32_t c = f.second > 33.4 ? 0xe0ff5040u : f.second > 16.8 ? 0xe0ffc040u : 0xe060e070u;
		canvas.fill(std::max(x0, 0), gy + graph_h - bar, std::max(x1, 1), gy + graph_h, c);
	}
	for(double line : {16.7, 33.3}) {
		int y = gy + graph_h - (int)(line * graph_h / graph_top_ms);
		canvas.fill(0, y, graph_w, y + 1, 0xc0ffffffu);
		canvas.text(graph_w - canvas.text_width(px, ms_text(line)) - 2, y - px - 1, px, ms_text(line), 0xffffff);
	}
	// This frame, phase by phase.
	int x = graph_w + 8, y = 2;
	double total = last_total;
	canvas.text(x, y, px, "this frame: " + ms_text(total), 0xd0d0d0);
	for(const auto &p : last_phases) {
		y += px + 2;
		if(y + px > h) break;
		canvas.text(x, y, px, p.first, 0xffffff);
		std::string t = ms_text(p.second);
		canvas.text(w - canvas.text_width(px, t) - 4, y, px, t, 0xffe0a0);
	}
}

}  // namespace

void frame_strip_show(bool show)
{
	shown = show;
	dsys::set_phase_probe(shown ? time_phase : 0);
	phases.clear();
	last_phases.clear();
}

bool frame_strip_shown()
{
	return shown;
}

void frame_strip_frame_begins()
{
	if(!shown) return;
	glFinish();
	phases.clear();
	phase_mark = monotonic_msec();
}

void frame_strip_frame_drawn(double frame_ms)
{
	if(last_frame_ms >= 0) frames.push_back({frame_ms, frame_ms - last_frame_ms});
	last_frame_ms = frame_ms;
	while(!frames.empty() && frames.front().first < frame_ms - history_ms) frames.pop_front();
	if(!shown || phases.empty()) return;
	last_total = 0;
	for(const auto &p : phases) last_total += p.second;
	// One row a name (the script's flashes are many), in drawing order;
	// effects that did not draw this frame cost nothing and are left out.
	last_phases.clear();
	for(const auto &p : phases) {
		auto same = std::find_if(last_phases.begin(), last_phases.end(),
				[&p](const std::pair<std::string, double> &q) { return q.first == p.first; });
		if(same == last_phases.end()) last_phases.push_back(p);
		else same->second += p.second;
	}
	last_phases.erase(std::remove_if(last_phases.begin(), last_phases.end(),
			[](const std::pair<std::string, double> &p) { return p.second < min_shown_ms; }),
			last_phases.end());
}

namespace {

void strip_size(const GraphicsInitParameters *gp, int *w, int *h)
{
	*w = std::min(gp->x, std::max(gp->x / 2, 320));
	*h = std::min(gp->y, std::max(gp->y / 5, 80));
}

}  // namespace

int frame_strip_height()
{
	const GraphicsInitParameters *gp = get_graphics_init_parameters();
	if(!shown || gp->x <= 0 || gp->y <= 0) return 0;
	int w, h;
	strip_size(gp, &w, &h);
	return h;
}

void frame_strip_draw()
{
	if(!shown) return;
	const GraphicsInitParameters *gp = get_graphics_init_parameters();
	if(gp->x <= 0 || gp->y <= 0) return;
	int w, h;
	strip_size(gp, &w, &h);
	int px = std::min(std::max(h / 12, 8), 13);
	paint(w, h, px);
	picture = canvas_to_texture(canvas, picture);
	draw_canvas_texture(picture, 0, 0);
}

void frame_strip_release()
{
	free_canvas_texture(&picture);
}
