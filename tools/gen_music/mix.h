// The mix: levels, sidechain ducking, the delay and reverb sends and their
// returns, summed to one stereo master before mastering.
#ifndef GEN_MUSIC_MIX_H_
#define GEN_MUSIC_MIX_H_

#include "arrange.h"
#include "audio.h"

// Mixes the buses (whose memory it frees as it goes) into the master.
StereoBuffer mix_song(Buses &buses);

#endif  // GEN_MUSIC_MIX_H_
