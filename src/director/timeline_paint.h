// The still picture of the director's timeline, painted in memory: where
// its rows lie in the window, and everything that moves only when the
// script, the cue file, the zoom, the loop marks or the waveform change.
// The playhead and a dragged end are drawn over it every frame.
#ifndef DIRECTOR_TIMELINE_PAINT_H_
#define DIRECTOR_TIMELINE_PAINT_H_

#include <stdint.h>

#include "director/pixel_canvas.h"
#include "director/timeline_view.h"

struct MusicGrid;
struct ShowTimeline;
struct Waveform;

struct TimelineLayout {
	int top = 0;        // window row of the timeline's top edge
	int height = 0;     // about a quarter of the window
	int width = 0;
	int text_px = 10;   // label size
	int header_h = 0;   // the row of section names and the playhead's time
	int lane_top = 0;   // the first lane, from the timeline's top
	int lane_h = 0;
	int lanes = 0;      // the parts' lanes, then the effects' lane
};

TimelineLayout layout_timeline(int window_w, int window_h, int part_lanes);

// Which lane window row y is over: 0 to lanes - 1, -1 above the lanes (or
// outside the timeline).
int lane_at(const TimelineLayout &lay, int y);

struct LoopMarks {
	long mark = -1;  // a loop's first mark being made, -1 for none
	bool looping = false;
	unsigned long start = 0, end = 0;

	bool operator==(const LoopMarks &o) const
	{
		return mark == o.mark && looping == o.looping && start == o.start && end == o.end;
	}
};

// The bar colour of part lane i.
uint32_t lane_colour(int i);

void paint_timeline(PixelCanvas *canvas, const TimelineLayout &lay, const TimelineView &view,
		const ShowTimeline &show, const MusicGrid &grid, const Waveform *wave, const LoopMarks &loop);

#endif  // DIRECTOR_TIMELINE_PAINT_H_
