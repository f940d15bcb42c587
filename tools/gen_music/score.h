// The composition: tempo, key, sections, chords, melodies and the automation
// lanes. Everything here is musical data; arrange.cc decides what plays when.
#ifndef GEN_MUSIC_SCORE_H_
#define GEN_MUSIC_SCORE_H_

#include <stddef.h>

#include "audio.h"

const double tempo_bpm = 125.0;
const int beats_per_bar = 4;
const int steps_per_bar = 16;  // sixteenth notes
const int song_bars = 96;
const double tail_seconds = 3.0;  // room for the last chord and the reverb
const char *const song_key = "A minor";

// 60 / 125 / 4 seconds: exactly 5292 frames at 44.1 kHz.
inline size_t step_frames() { return (size_t)(sample_rate * 60.0 / tempo_bpm / 4.0 + 0.5); }
inline size_t bar_frames() { return step_frames() * steps_per_bar; }
// The frame of a step; steps past the bar's sixteenth run on into later bars.
inline size_t frame_at(int bar, int step) { return ((size_t)bar * steps_per_bar + step) * step_frames(); }
inline size_t song_frames() { return (size_t)song_bars * bar_frames() + (size_t)(tail_seconds * sample_rate); }

// Where each section starts, in bars; the song ends at song_bars.
const int build_bar = 8;
const int drop_bar = 24;
const int breakdown_bar = 40;
const int build2_bar = 56;
const int drop2_bar = 64;
const int outro_bar = 80;
const int final_chord_bar = 92;  // the outro comes to rest on the tonic here

struct Section {
	const char *name;
	int bar;  // first bar
};
extern const Section sections[];
extern const int section_count;

// The chord of a bar: a bass root and a four-note voicing for the pad.
struct Chord {
	const char *name;
	int root;      // MIDI note, in the lowest octave
	int voicing[4];  // MIDI notes, low to high
};
const Chord &chord_at(int bar);

// A melody note, placed by bar (counted from the phrase start) and step.
struct MelodyNote {
	int bar, step, length;  // length in steps
	int pitch;
};
struct Phrase {
	const MelodyNote *notes;
	int count;
	int bars;
};
extern const Phrase theme;            // the hook, over the main progression
extern const Phrase motif;            // its opening, alone
extern const Phrase breakdown_theme;  // the answer over the breakdown chords

// The arpeggio: which chord tone each sixteenth plays (see arrange.cc).
extern const int arp_pattern[steps_per_bar];

// An automation lane: a value that moves between points placed in bars,
// with exponential interpolation (right for frequencies and levels alike).
// Two points at the same bar make a jump.
struct LanePoint {
	double bar;
	double value;
};
struct Lane {
	const LanePoint *points;
	int count;

	double at(double bar) const;
};
extern const Lane pad_cutoff;
extern const Lane arp_cutoff;
extern const Lane bass_cutoff;
extern const Lane lead_cutoff;
extern const Lane pad_level;
extern const Lane arp_level;

#endif  // GEN_MUSIC_SCORE_H_
