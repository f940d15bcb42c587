/*
 * Evaluates and edits a track whose keys stay sorted by row, one per row. set_key and delete_key
 * find their place by binary search, which relies on that order. value interpolates between the
 * two keys around a fractional row.
 */
#include "sync/sync_track.h"

#include <algorithm>

namespace {

bool row_before(const SyncKey &k, uint32_t row)
{
	return k.row < row;
}

}  // namespace

float SyncTrack::value(double row) const
{
	if(keys_.empty()) return 0.0f;
	// At or beyond either end the nearer key's value holds, so a single key gives a constant.
	if(row <= keys_.front().row) return keys_.front().value;
	if(row >= keys_.back().row) return keys_.back().value;

	// The last key at or before the row; the one after it exists, since
	// the row is below the last key's.
	auto next = std::upper_bound(keys_.begin(), keys_.end(), row,
			[](double r, const SyncKey &k) { return r < k.row; });
	const SyncKey &k0 = *(next - 1);
	const SyncKey &k1 = *next;
	// Rows are strictly increasing, so the divisor is never zero. Example: with keys on rows 8 and
	// 12 and row 10, t is 0.5; linear gives the midpoint, ramp a quarter of the way, smooth the
	// midpoint.
	double t = (row - k0.row) / (double)(k1.row - k0.row);
	switch(k0.interpolation) {
	case SYNC_STEP:
		return k0.value;
	case SYNC_SMOOTH:
		t = t * t * (3.0 - 2.0 * t);
		break;
	case SYNC_RAMP:
		t = t * t;
		break;
	default:
		break;
	}
	return (float)(k0.value + (k1.value - k0.value) * t);
}

void SyncTrack::set_key(const SyncKey &key)
{
	auto at = std::lower_bound(keys_.begin(), keys_.end(), key.row, row_before);
	// A key on an existing row replaces it, so rows stay unique.
	if(at != keys_.end() && at->row == key.row) {
		*at = key;
	} else {
		keys_.insert(at, key);
	}
}

void SyncTrack::delete_key(uint32_t row)
{
	auto at = std::lower_bound(keys_.begin(), keys_.end(), row, row_before);
	if(at != keys_.end() && at->row == row) keys_.erase(at);
}
