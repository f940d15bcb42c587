// The show's sync tracks by name, and the grid of rows they are keyed on.
// Users ask for a track by name once (it is made, empty, on first use) and
// read it every frame; tracks live until the program ends, so the pointers
// stay good. Main thread only.
#ifndef SYNC_SYNC_TRACKS_H_
#define SYNC_SYNC_TRACKS_H_

#include <stddef.h>

#include <string>

#include "sync/sync_track.h"

// Defaults of the grid: eight rows a beat at 125 beats a minute, 60 ms.
const double sync_default_bpm = 125.0;
const int sync_default_rows_per_beat = 8;

// The track of that name, made empty when it is new.
SyncTrack *sync_track(const std::string &name);
// The track of that name, or null when nothing asked for it.
SyncTrack *sync_find_track(const std::string &name);
// Tracks in the order they were first asked for (an editor numbers them
// in the order they are requested).
size_t sync_track_count();
SyncTrack *sync_track_at(size_t index);

// Told of every new track, with its index; null for no one.
typedef void (*SyncTrackObserver)(size_t index, SyncTrack *track);
void sync_set_track_observer(SyncTrackObserver observer);

// The row grid: bpm beats a minute, rows_per_beat rows a beat. Values
// that make no grid (not positive, not finite) are refused with a warning.
bool sync_set_row_rate(double bpm, int rows_per_beat);
double sync_row_ms();
// The fractional row at show time ms, and the first show time of a row.
double sync_row_at(double ms);
unsigned long sync_row_start_ms(unsigned long row);

// The value of the named track at show time ms, or own when the track is
// not set (or was never asked for).
float sync_value_at(const std::string &name, unsigned long ms, float own);

#endif  // SYNC_SYNC_TRACKS_H_
