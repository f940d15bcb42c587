// One sync track: keys on rows of the show's time grid, each shaping the
// value from itself to the next key. Between keys the value follows the
// earlier key's interpolation on the fractional row; before the first key
// it is the first key's value, after the last the last key's. A track
// without keys is "not set": its user keeps its own value.
#ifndef SYNC_SYNC_TRACK_H_
#define SYNC_SYNC_TRACK_H_

#include <stdint.h>

#include <string>
#include <vector>

// How a key's value leads to the next key's; the numbers travel on the
// wire and in track files.
enum SyncInterpolation {
	SYNC_STEP = 0,    // the key's own value until the next key
	SYNC_LINEAR = 1,
	SYNC_SMOOTH = 2,  // t·t·(3 − 2t): eases out of the key and into the next
	SYNC_RAMP = 3,    // t·t: starts slowly, arrives fast
};
const int sync_interpolation_count = 4;

struct SyncKey {
	uint32_t row;
	float value;
	uint8_t interpolation;  // a SyncInterpolation
};

class SyncTrack {
public:
	explicit SyncTrack(const std::string &name) : name_(name) {}

	const std::string &name() const { return name_; }
	bool is_set() const { return !keys_.empty(); }
	// The value at a fractional row; 0 for a track that is not set.
	float value(double row) const;
	// The value, or own when the track is not set.
	float value_or(double row, float own) const { return is_set() ? value(row) : own; }

	// Adds the key, replacing one on the same row.
	void set_key(const SyncKey &key);
	// Removes the key on that row, if there is one.
	void delete_key(uint32_t row);
	// The keys must be sorted by row, one per row.
	void set_keys(const std::vector<SyncKey> &keys) { keys_ = keys; }
	const std::vector<SyncKey> &keys() const { return keys_; }
	void clear() { keys_.clear(); }

private:
	std::string name_;
	std::vector<SyncKey> keys_;  // sorted by row, one per row
};

#endif  // SYNC_SYNC_TRACK_H_
