// Loudness as EBU R128 measures it (ITU-R BS.1770), through libebur128:
// integrated loudness, momentary loudness (400 ms blocks) and true peak.
#ifndef GEN_MUSIC_LOUDNESS_H_
#define GEN_MUSIC_LOUDNESS_H_

#include <stddef.h>

#include <vector>

#include "audio.h"

const double block_hop_s = 0.1;  // momentary blocks start every 100 ms

// Integrated loudness of the whole buffer in LUFS, gated; -70 or below
// when it is silent.
double integrated_loudness(const StereoBuffer &in);

// The momentary loudness (LUFS) of each 400 ms block of frames [from, to),
// one block every 100 ms from `from`.
std::vector<double> momentary_loudness(const StereoBuffer &in, size_t from, size_t to);

// The largest absolute sample value over both channels.
float sample_peak(const StereoBuffer &in);
// The true (inter-sample) peak over both channels, linear.
double true_peak(const StereoBuffer &in);

#endif  // GEN_MUSIC_LOUDNESS_H_
