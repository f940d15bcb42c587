/*
 * Holds every sync track of the run in one registry. The deque gives each track a fixed index in
 * creation order, and the map finds that index by name. sync_track creates a missing track and
 * tells the observer its index; sync_find_track only looks. The row length in milliseconds is kept
 * here as well and converts show time to rows.
 */
#include "sync/sync_tracks.h"

#include <math.h>

#include <deque>
#include <unordered_map>

#include "common/log.h"

namespace {

// A deque keeps every track where it is as more are added.
std::deque<SyncTrack> &tracks()
{
	static std::deque<SyncTrack> all;
	return all;
}

std::unordered_map<std::string, size_t> &index_of()
{
	static std::unordered_map<std::string, size_t> map;
	return map;
}

SyncTrackObserver observer;
// Changes only through sync_set_row_rate.
double row_ms = 60000.0 / (sync_default_bpm * sync_default_rows_per_beat);

}  // namespace

SyncTrack *sync_track(const std::string &name)
{
	auto it = index_of().find(name);
	// An existing name returns its track without calling the observer, so each index is announced
	// only once.
	if(it != index_of().end()) return &tracks()[it->second];
	size_t index = tracks().size();
	tracks().emplace_back(name);
	index_of()[name] = index;
	// Called only after the track is in both the deque and the map.
	if(observer) observer(index, &tracks().back());
	return &tracks().back();
}

SyncTrack *sync_find_track(const std::string &name)
{
	auto it = index_of().find(name);
	return it == index_of().end() ? 0 : &tracks()[it->second];
}

size_t sync_track_count()
{
	return tracks().size();
}

SyncTrack *sync_track_at(size_t index)
{
	return index < tracks().size() ? &tracks()[index] : 0;
}

void sync_set_track_observer(SyncTrackObserver obs)
{
	observer = obs;
}

bool sync_set_row_rate(double bpm, int rows_per_beat)
{
	// Written with ! so that a NaN bpm, which fails every comparison, is refused; on refusal
	// row_ms is unchanged.
	if(!(bpm > 0.0) || !isfinite(bpm) || rows_per_beat <= 0) {
		warning("sync: %g beats a minute at %d rows a beat make no row grid; keeping %g ms a row",
				bpm, rows_per_beat, row_ms);
		return false;
	}
	row_ms = 60000.0 / (bpm * rows_per_beat);
	return true;
}

double sync_row_ms()
{
	return row_ms;
}

double sync_row_at(double ms)
{
	// Fractional: at 125 ms a row, 300 ms is row 2.4.
	return ms / row_ms;
}

// Example at 125 ms a row: row 3 starts at 375 ms. Subtracting 1e-9 keeps a product a hair above a
// whole number from rounding up a full extra millisecond.
unsigned long sync_row_start_ms(unsigned long row)
{
	// Rounded up, so that the row of the time found is the row itself.
	return (unsigned long)ceil(row * row_ms - 1e-9);
}

float sync_value_at(const std::string &name, unsigned long ms, float own)
{
	SyncTrack *t = sync_find_track(name);
	// An unknown name and a track with no keys both give own.
	return t ? t->value_or(sync_row_at((double)ms), own) : own;
}
