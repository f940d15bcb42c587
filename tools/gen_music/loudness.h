// Loudness as EBU R128 measures it (ITU-R BS.1770): K-weighting, 400 ms
// blocks every 100 ms, an absolute gate at -70 LUFS and a relative gate
// 10 LU below the mean of the blocks that pass it.
#ifndef GEN_MUSIC_LOUDNESS_H_
#define GEN_MUSIC_LOUDNESS_H_

#include <stddef.h>

#include <vector>

#include "audio.h"

const double block_hop_s = 0.1;  // momentary blocks start every 100 ms

// The K-weighted mean square of each 400 ms block (both channels summed),
// one block every 100 ms; block k starts at k * 100 ms. Empty when the
// signal is shorter than one block.
std::vector<double> block_powers(const StereoBuffer &in);

// Integrated loudness in LUFS over the given blocks, gated; -70 or below
// when every block is gated away.
double integrated_loudness(const std::vector<double> &powers);

// Loudness in LUFS of a block's mean square.
double power_to_lufs(double power);

// The largest absolute sample value over both channels.
float sample_peak(const StereoBuffer &in);

#endif  // GEN_MUSIC_LOUDNESS_H_
