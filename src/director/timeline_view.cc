/*
 * Converts between times and window columns for a TimelineView, zooms it about the column under
 * the pointer, and snaps dragged times to named targets or to the nearest beat.
 */
#include "director/timeline_view.h"

#include <math.h>

#include <algorithm>

#include "director/music_grid.h"

int TimelineView::column_of(double t) const
{
	// floor makes a time just before the view's start column -1, not 0.
	return (int)floor((t - start_ms) * width / span_ms);
}

TimelineView whole_view(double length_ms, int width)
{
	TimelineView v;
	v.start_ms = 0;
	// A span and width of at least 1 keep column_of from dividing by zero.
	v.span_ms = length_ms > 1 ? length_ms : 1;
	v.width = width > 0 ? width : 1;
	return v;
}

void zoom_view(TimelineView *view, double x, double factor, double min_span_ms, double length_ms)
{
	double pinned = view->time_at(x);
	double span = view->span_ms * factor;
	double max_span = std::max(length_ms, min_span_ms);
	span = std::min(std::max(span, min_span_ms), max_span);
	// The time under x stays under x after the zoom, unless the clamp below moves the view.
	double start = pinned - x * span / view->width;
	// The view may not start before 0 or run past the show's end.
	start = std::min(std::max(start, 0.0), std::max(length_ms - span, 0.0));
	view->start_ms = start;
	view->span_ms = span;
}

unsigned long snap_to_beat(const MusicGrid &grid, double t)
{
	double n = floor((t - grid.first_beat_ms) / grid.beat_ms + 0.5);
	double snapped = grid.first_beat_ms + n * grid.beat_ms;
	while(snapped < 0) snapped += grid.beat_ms;
	return (unsigned long)lround(snapped);
}

Snapped snap_drag(double t, double reach_ms, const std::vector<SnapTarget> &targets, const MusicGrid *grid)
{
	// Without a grid (Alt held) nothing snaps, targets included.
	if(!grid) return {t, ""};
	const SnapTarget *best = 0;
	for(const SnapTarget &s : targets) {
		double d = fabs(s.ms - t);
		// The nearest target within reach wins; on a tie the earlier one stays.
		if(d <= reach_ms && (!best || d < fabs(best->ms - t))) best = &s;
	}
	if(best) return {best->ms, best->name};
	unsigned long beat = snap_to_beat(*grid, t);
	return {(double)beat, "beat " + bar_beat(*grid, beat)};
}
