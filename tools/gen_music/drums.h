// Drum and effect one-shots. Each renders one hit, mixed into `out` from
// frame `at` onwards, scaled by `gain`. Noise comes from the caller's
// generator so that the whole song stays reproducible.
#ifndef GEN_MUSIC_DRUMS_H_
#define GEN_MUSIC_DRUMS_H_

#include <stddef.h>

#include "audio.h"
#include "rng.h"

// A sine kick with a fast pitch drop, a short hold and gentle saturation.
void kick(StereoBuffer &out, size_t at, float gain, Rng &rng);

// A hand clap: three quick noise bursts and a short band-passed tail.
void clap(StereoBuffer &out, size_t at, float gain, Rng &rng);

// A snare: a tuned body (`tone_hz`) under a bright noise rattle.
void snare(StereoBuffer &out, size_t at, float gain, float tone_hz, Rng &rng);

// A hi-hat: high-passed noise with a metallic edge; `decay_s` of about
// 0.03 gives a closed hat, 0.2 an open one.
void hat(StereoBuffer &out, size_t at, float gain, float decay_s, float pan, Rng &rng);

// A wide crash cymbal that rings for a few seconds.
void crash(StereoBuffer &out, size_t at, float gain, Rng &rng);

// A deep sub drop that marks the start of a section.
void boom(StereoBuffer &out, size_t at, float gain);

// A noise riser from `from` to `to`: a band-pass sweep that climbs and swells.
void riser(StereoBuffer &out, size_t from, size_t to, float gain, Rng &rng);

#endif  // GEN_MUSIC_DRUMS_H_
