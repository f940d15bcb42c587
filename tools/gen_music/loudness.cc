/*
 * Wraps libebur128: each measurement makes a stereo meter at the song's rate in the mode it needs,
 * feeds the buffer interleaved in 4096-frame chunks, reads the result and destroys the meter. The
 * sample peak is plain arithmetic over both channels.
 */
#include "loudness.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <ebur128.h>

namespace {

const size_t chunk_frames = 4096;

// A meter for the modes asked for; the process cannot go on without one.
ebur128_state *new_meter(int mode)
{
	ebur128_state *st = ebur128_init(2, sample_rate, mode);
	if(!st) {
		fprintf(stderr, "gen_music: libebur128 could not make a loudness meter\n");
		exit(1);
	}
	return st;
}

// Feeds frames [from, to) of the buffer, interleaved, in chunks.
void feed(ebur128_state *st, const StereoBuffer &in, size_t from, size_t to)
{
	// The chunk buffer lives on the stack: 8192 floats, 32 KiB.
	float frames[2 * chunk_frames];
	for(size_t at = from; at < to;) {
		size_t n = to - at < chunk_frames ? to - at : chunk_frames;
		for(size_t i = 0; i < n; i++) {
			frames[2 * i] = in.l[at + i];
			frames[2 * i + 1] = in.r[at + i];
		}
		ebur128_add_frames_float(st, frames, n);
		at += n;
	}
}

}  // namespace

double integrated_loudness(const StereoBuffer &in)
{
	ebur128_state *st = new_meter(EBUR128_MODE_I);
	feed(st, in, 0, in.frames());
	double lufs = -HUGE_VAL;
	// A failed query or a non-finite result, as when everything is gated away, reads as -70 LUFS.
	if(ebur128_loudness_global(st, &lufs) != EBUR128_SUCCESS || !isfinite(lufs)) lufs = -70.0;
	ebur128_destroy(&st);
	return lufs;
}

std::vector<double> momentary_loudness(const StereoBuffer &in, size_t from, size_t to)
{
	std::vector<double> blocks;
	size_t hop = (size_t)(block_hop_s * sample_rate), block = 4 * hop;
	if(to > in.frames()) to = in.frames();
	ebur128_state *st = new_meter(EBUR128_MODE_M);
	// The first block is whole once 400 ms are in; then one every 100 ms.
	size_t at = from;
	for(; at + hop <= to; at += hop) {
		feed(st, in, at, at + hop);
		// Hop is 4410 frames and a block 17640, so the first read follows the fourth hop; a
		// one-second span yields 7 blocks.
		if(at + hop - from < block) continue;
		double lufs = -HUGE_VAL;
		ebur128_loudness_momentary(st, &lufs);
		blocks.push_back(isfinite(lufs) ? lufs : -HUGE_VAL);
	}
	ebur128_destroy(&st);
	return blocks;
}

float sample_peak(const StereoBuffer &in)
{
	float peak = 0.0f;
	for(size_t i = 0; i < in.frames(); i++) {
		peak = fmaxf(peak, fabsf(in.l[i]));
		peak = fmaxf(peak, fabsf(in.r[i]));
	}
	return peak;
}

double true_peak(const StereoBuffer &in)
{
	ebur128_state *st = new_meter(EBUR128_MODE_TRUE_PEAK);
	feed(st, in, 0, in.frames());
	double peak = 0.0;
	for(unsigned c = 0; c < 2; c++) {
		double p = 0.0;
		// Keeps the larger of the two channels' true peaks; a channel whose query fails is
		// skipped.
		if(ebur128_true_peak(st, c, &p) == EBUR128_SUCCESS && p > peak) peak = p;
	}
	ebur128_destroy(&st);
	return peak;
}
