// The stretch of the show the director's timeline shows across its width:
// the mapping between a time and a pixel column, zooming about a column,
// and snapping a time to the music's beats and to what else lies near.
#ifndef DIRECTOR_TIMELINE_VIEW_H_
#define DIRECTOR_TIMELINE_VIEW_H_

#include <string>
#include <vector>

struct MusicGrid;

struct TimelineView {
	double start_ms = 0;    // the time at the left edge
	double span_ms = 1000;  // the time across the width; above 0
	int width = 1;          // pixels; above 0

	// The time at the left edge of pixel column x (x = width: the right end).
	double time_at(double x) const { return start_ms + x * span_ms / width; }
	// The column a time falls in (may lie outside 0 to width - 1).
	int column_of(double t) const;
};

// The whole show, 0 to length_ms, across width pixels.
TimelineView whole_view(double length_ms, int width);

// Zooms by factor (below 1 closer) keeping the time under column x where
// it is; the span stays between min_span_ms and the whole show, and the
// view inside 0 to length_ms.
void zoom_view(TimelineView *view, double x, double factor, double min_span_ms, double length_ms);

// The beat nearest to t, never below 0.
unsigned long snap_to_beat(const MusicGrid &grid, double t);

// Something a drag may snap to: a cut, a part's edge, the playhead, a loop
// mark.
struct SnapTarget {
	double ms;
	std::string name;  // "cut 0:15.360", "playhead"
};

struct Snapped {
	double ms;
	std::string name;  // what it snapped to; empty for none
};

// Where a drag at t lands: on the nearest target within reach_ms, else on
// the nearest beat of grid (null: nowhere, t itself).
Snapped snap_drag(double t, double reach_ms, const std::vector<SnapTarget> &targets, const MusicGrid *grid);

#endif  // DIRECTOR_TIMELINE_VIEW_H_
