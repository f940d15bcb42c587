// The pitched instruments. Each renders one note, mixed into `out`.
#ifndef GEN_MUSIC_SYNTHS_H_
#define GEN_MUSIC_SYNTHS_H_

#include <stddef.h>

#include "audio.h"
#include "rng.h"

// A note: where it starts, how long the key is held (in frames), its pitch
// as a MIDI note number and its loudness from 0 to 1.
struct Note {
	size_t start;
	size_t held;
	float pitch;
	float velocity;
};

// A saw and sine bass through a resonant lowpass that opens on each note
// by `env_hz` above `cutoff_hz`. Mono, in the centre.
void bass_note(StereoBuffer &out, const Note &n, float cutoff_hz, float env_hz);

// A soft sine sub with a slow swell, for long held roots.
void sub_note(StereoBuffer &out, const Note &n);

// Seven detuned saws spread across the stereo field, unfiltered: the pad
// bus is filtered as a whole so that its cutoff can sweep across chords.
void pad_note(StereoBuffer &out, const Note &n, Rng &rng);

// The lead: two detuned saws (one per side) over a square an octave down,
// a filter that opens on the attack and a delayed vibrato.
void lead_note(StereoBuffer &out, const Note &n, float cutoff_hz);

// A short plucked saw for arpeggios, placed at `pan`.
void pluck_note(StereoBuffer &out, const Note &n, float cutoff_hz, float pan);

// A two-operator FM bell with a long ring, placed at `pan`.
void bell_note(StereoBuffer &out, const Note &n, float pan);

#endif  // GEN_MUSIC_SYNTHS_H_
