// Mastering: brings the mix to a target loudness with a look-ahead peak
// limiter that keeps every sample under a ceiling.
#ifndef GEN_MUSIC_MASTER_H_
#define GEN_MUSIC_MASTER_H_

#include "audio.h"

struct MasterResult {
	double gain_db;   // applied before the limiter
	double loudness;  // integrated, LUFS, after limiting
	double peak_db;   // sample peak, dBFS
	int passes;       // gain adjustments needed
};

// Writes `mix` scaled and limited into `out`, aiming at `target_lufs`
// integrated loudness with no sample above `ceiling_db`. The limiter takes
// some loudness back, so the gain is refined over a few passes; the result
// reports what was reached.
MasterResult master_mix(const StereoBuffer &mix, StereoBuffer &out, double target_lufs, double ceiling_db);

// Limits `buf` in place so that no sample exceeds `ceiling` (linear). Gain
// falls ahead of each peak over `lookahead_s` and recovers over `release_s`.
void limit_peaks(StereoBuffer &buf, float ceiling, double lookahead_s, double release_s);

#endif  // GEN_MUSIC_MASTER_H_
