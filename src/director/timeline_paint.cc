/*
 * Paints the timeline's still picture into a PixelCanvas, back to front: the background and lane
 * stripes, the waveform, the beat, bar and section lines, the loop marks, the parts' bars, the
 * cuts, and last the effects' lane. layout_timeline fixes the rows that both the painters and
 * lane_at use, so a press is matched to a lane with the same layout it was painted with. Every x
 * comes from TimelineView::column_of, so the picture follows the view's start and span.
 */
#include "director/timeline_paint.h"

#include <math.h>

#include <algorithm>

#include "director/music_grid.h"
#include "director/show_timeline.h"
#include "director/waveform.h"

namespace {

const uint32_t background = 0xb8101018u;
const uint32_t lane_stripe = 0x18ffffffu;
const uint32_t waveform_colour = 0x504878a0u;
const uint32_t beat_line = 0x18ffffffu;
const uint32_t bar_line = 0x30ffffffu;
const uint32_t section_line = 0x90c8d0ffu;
const uint32_t effect_span = 0x80d08030u;
const uint32_t effect_tick = 0xe0ffc040u;
const uint32_t small_mark = 0xc0a0e0ffu;
const uint32_t loop_shade = 0x30ffe040u;
const uint32_t loop_line = 0xffffe040u;
const uint32_t cut_line = 0xf0ffffffu;

// Draws label inside [x0, x1) when it fits, clipped otherwise.
void label_in(PixelCanvas *c, int x0, int x1, int y, int px, const std::string &label, uint32_t rgb)
{
	int w = c->text_width(px, label);
	// A stretch narrower than the text plus 4 pixels gets no label at all.
	if(x1 - x0 < w + 4) return;
	// The start is held at column 0, so a stretch that begins left of the window keeps its label
	// in view.
	c->text(std::max(x0, 0) + 2, y, px, label, rgb);
}

void paint_grid(PixelCanvas *c, const TimelineLayout &lay, const TimelineView &view,
		const MusicGrid &grid)
{
	double bar_ms = grid.beat_ms * grid.beats_per_bar;
	double t_end = view.time_at(view.width);
	// Beats when they are at least 6 pixels apart, bars at 3.
	double beat_px = grid.beat_ms * view.width / view.span_ms;
	double bar_px = bar_ms * view.width / view.span_ms;
	// For example, a 500 ms beat, 4 beats a bar, 1000 columns and a 60000 ms span give beat_px of
	// about 8.3, so every beat is drawn; at 120000 ms it is about 4.2, so only bars (about 16.7 px
	// apart) are drawn.
	double step = beat_px >= 6 ? grid.beat_ms : bar_ms;
	if(bar_px >= 3) {
		// The first line on the grid's own phase at or before the view's start.
		double first = grid.first_beat_ms + floor((view.start_ms - grid.first_beat_ms) / step) * step;
		for(double t = first; t <= t_end; t += step) {
			if(t < 0) continue;
			// The beat count is rounded so that drift from adding step again and again does not
			// shift which lines count as bars.
			long n = lround((t - grid.first_beat_ms) / grid.beat_ms);
			bool bar = n % grid.beats_per_bar == 0;
			int x = view.column_of(t);
			c->fill(x, lay.header_h, x + 1, lay.height, bar ? bar_line : beat_line);
		}
	}
	// Sections: their lines, and their names along the top.
	std::vector<MusicSection> sections = grid.sections;
	if(sections.empty()) {
		// With no sections, unnamed ones are laid every fallback_section_ms from 0.
		for(double t = 0; t <= t_end; t += grid.fallback_section_ms) sections.push_back({t, ""});
	}
	for(size_t i = 0; i < sections.size(); i++) {
		int x = view.column_of(sections[i].start_ms);
		// A name may run to the next section's line; the last one may run to the right edge.
		int next = i + 1 < sections.size() ? view.column_of(sections[i + 1].start_ms) : view.width;
		c->fill(x, 0, x + 1, lay.height, section_line);
		label_in(c, x, next, 1, lay.text_px, sections[i].name, 0xc8d0ff);
	}
}

void paint_waveform(PixelCanvas *c, const TimelineLayout &lay, const TimelineView &view,
		const Waveform &wave)
{
	int top = lay.lane_top, bottom = lay.height;
	int mid = (top + bottom) / 2, half = (bottom - top) / 2;
	for(int x = 0; x < view.width; x++) {
		// Each column shows the loudest peak of the time it covers, up to the next column's time.
		float p = wave.peak_between(view.time_at(x), view.time_at(x + 1));
		int h = (int)(p * half + 0.5f);
		if(h > 0) c->fill(x, mid - h, x + 1, mid + h, waveform_colour);
	}
}

}  // namespace

TimelineLayout layout_timeline(int window_w, int window_h, int part_lanes)
{
	TimelineLayout lay;
	lay.width = window_w;
	// A quarter of the window, but at least 48 rows, or the whole window when it is shorter: 720
	// gives 180, 160 gives 48, 30 gives 30.
	lay.height = std::max(window_h / 4, std::min(window_h, 48));
	lay.top = window_h - lay.height;
	lay.lanes = part_lanes + 1;
	// Labels are 8 to 14 pixels: a height of 180 gives 11.
	lay.text_px = std::min(std::max(lay.height / 16, 8), 14);
	lay.header_h = lay.text_px + 4;
	lay.lane_top = lay.header_h;
	// The lanes share the rows below the header evenly; the rows left over by the division stay
	// empty at the bottom.
	lay.lane_h = std::max((lay.height - lay.header_h) / lay.lanes, 1);
	return lay;
}

int lane_at(const TimelineLayout &lay, int y)
{
	int r = y - lay.top - lay.lane_top;
	// Header rows give -1, and so do leftover rows below the last lane, through the check that
	// follows.
	if(r < 0 || y >= lay.top + lay.height) return -1;
	int lane = r / lay.lane_h;
	return lane < lay.lanes ? lane : -1;
}

uint32_t lane_colour(int i)
{
	static const uint32_t colours[] = {
		0xe04a90e0u, 0xe0e0803au, 0xe050c070u, 0xe0c050c0u,
		0xe0d0c040u, 0xe040c0c0u, 0xe0e05050u, 0xe09090e0u,
	};
	// The eight colours repeat from lane 8 on.
	return colours[i % (sizeof colours / sizeof *colours)];
}

void paint_timeline(PixelCanvas *c, const TimelineLayout &lay, const TimelineView &view,
		const ShowTimeline &show, const MusicGrid &grid, const Waveform *wave, const LoopMarks &loop)
{
	c->reset(lay.width, lay.height);
	c->fill(0, 0, lay.width, lay.height, background);
	// Every other lane, from the first, is striped.
	for(int i = 0; i < lay.lanes; i += 2) {
		int y = lay.lane_top + i * lay.lane_h;
		c->fill(0, y, lay.width, y + lay.lane_h, lane_stripe);
	}
	if(wave) paint_waveform(c, lay, view, *wave);
	paint_grid(c, lay, view, grid);

	if(loop.looping) {
		int x0 = view.column_of(loop.start), x1 = view.column_of(loop.end);
		// The shade covers the loop's end column and leaves the header clear; the two lines that
		// follow mark both ends across the full height.
		c->fill(x0, lay.header_h, x1 + 1, lay.height, loop_shade);
		c->fill(x0, 0, x0 + 2, lay.height, loop_line);
		c->fill(x1 - 1, 0, x1 + 1, lay.height, loop_line);
	} else if(loop.mark >= 0) {
		int x = view.column_of(loop.mark);
		c->fill(x, 0, x + 2, lay.height, loop_line);
	}

	// The parts' bars, a pixel in from their lane's edges.
	int label_px = std::min(lay.text_px, std::max(lay.lane_h - 2, 6));
	for(size_t i = 0; i < show.lanes.size(); i++) {
		int y0 = lay.lane_top + (int)i * lay.lane_h + 1, y1 = y0 + lay.lane_h - 2;
		for(const PartSpan &s : show.lanes[i].spans) {
			int x0 = view.column_of(s.start_ms), x1 = view.column_of(s.end_ms);
			// Bars wholly outside the window are skipped.
			if(x1 < 0 || x0 >= lay.width) continue;
			c->fill(x0, y0, x1, y1, lane_colour((int)i));
			label_in(c, x0, x1, y0 + (y1 - y0 - label_px) / 2 - 1, label_px, s.label, 0x101010);
		}
	}

	// The cuts, across the parts' lanes, with a notch above them.
	int lanes_bottom = lay.lane_top + (int)show.lanes.size() * lay.lane_h;
	for(double t : show.cuts) {
		int x = view.column_of(t);
		c->fill(x, lay.lane_top, x + 1, lanes_bottom, cut_line);
		// The notch is 5 pixels wide in the 3 rows above the first lane.
		c->fill(x - 2, lay.lane_top - 3, x + 3, lay.lane_top, cut_line);
	}

	// The effects' lane: spans first, then ticks and marks over them.
	int ey0 = lay.lane_top + (int)show.lanes.size() * lay.lane_h + 1, ey1 = ey0 + lay.lane_h - 2;
	for(const EffectMark &m : show.effects) {
		if(m.small || m.end_ms <= m.start_ms) continue;
		// An effect is at least one column wide however far out the zoom.
		int x0 = view.column_of(m.start_ms), x1 = std::max(view.column_of(m.end_ms), x0 + 1);
		c->fill(x0, ey0, x1, ey1, effect_span);
		if(x1 - x0 > 1) c->fill(x0, ey0, x0 + 1, ey1, effect_tick);
	}
	// Far enough left that the first label is always drawn.
	int last_label_end = -1000;
	for(const EffectMark &m : show.effects) {
		int x = view.column_of(m.start_ms);
		if(m.small) {
			// A small effect is a short mark in the lower third of the lane.
			c->fill(x, ey1 - (ey1 - ey0) / 3, x + 1, ey1, small_mark);
			continue;
		}
		// An effect without length is a full-height tick.
		if(m.end_ms <= m.start_ms) c->fill(x, ey0, x + 1, ey1, effect_tick);
		// Labels where there is room: the next effect's label may not
		// overwrite this one's.
		int w = c->text_width(label_px, m.label);
		// A label is drawn only when it starts more than 2 pixels past the end of the last one
		// drawn.
		if(x > last_label_end + 2) {
			c->text(x + 2, ey0 + (ey1 - ey0 - label_px) / 2 - 1, label_px, m.label, 0xffe0a0);
			last_label_end = x + 2 + w;
		}
	}
}
