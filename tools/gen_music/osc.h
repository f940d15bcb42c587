// Oscillators and envelopes: the raw material of every instrument.
#ifndef GEN_MUSIC_OSC_H_
#define GEN_MUSIC_OSC_H_

#include <math.h>

#include "audio.h"

// A phase-accumulating oscillator. Saw and square are band-limited with
// polynomial band-limited steps, so high notes do not alias into noise.
// Each call returns one sample and advances the phase.
class Osc {
public:
	explicit Osc(double start_phase = 0.0) : phase(start_phase), inc(0.0) {}

	void set_freq(double hz) { inc = hz / sample_rate; }
	float saw();
	float square();
	float sine();

private:
	void advance()
	{
		phase += inc;
		if(phase >= 1.0) phase -= 1.0;
	}

	double phase;  // 0 to 1
	double inc;    // cycles per sample
};

// Attack, decay, sustain, release, as a function of the time since note-on
// and the time the note is held (both in seconds), so voices keep no
// envelope state. Times are in seconds, sustain is a level from 0 to 1.
struct Adsr {
	float attack, decay, sustain, release;

	float at(double t, double held) const;
	// The time at which the envelope has fallen back to zero.
	double end(double held) const { return held + release; }

private:
	float held_level(double t) const;
};

// Exponential decay with time constant `tau` seconds.
inline float decay(double t, double tau) { return (float)exp(-t / tau); }

#endif  // GEN_MUSIC_OSC_H_
