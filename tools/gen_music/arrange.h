// The arrangement: which instrument plays what in each section, rendered
// into one bus per instrument group, ready for mixing.
#ifndef GEN_MUSIC_ARRANGE_H_
#define GEN_MUSIC_ARRANGE_H_

#include <stddef.h>

#include <vector>

#include "audio.h"

struct Buses {
	StereoBuffer kick;
	StereoBuffer drums;  // claps, snares, hats
	StereoBuffer bass;
	StereoBuffer pad;    // filtered and levelled by its lanes
	StereoBuffer lead;
	StereoBuffer arp;
	StereoBuffer keys;   // the bell
	StereoBuffer fx;     // crashes, booms, risers
	std::vector<size_t> kick_frames;  // every kick, for the sidechain

	explicit Buses(size_t frames)
		: kick(frames), drums(frames), bass(frames), pad(frames), lead(frames),
		  arp(frames), keys(frames), fx(frames) {}
};

// Renders the whole song into the buses, which must hold song_frames().
void arrange_song(Buses &buses);

#endif  // GEN_MUSIC_ARRANGE_H_
