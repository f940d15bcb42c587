// Sample buffers and the small conversions that every stage of the music
// generator shares.
#ifndef GEN_MUSIC_AUDIO_H_
#define GEN_MUSIC_AUDIO_H_

#include <math.h>
#include <stddef.h>

#include <vector>

const int sample_rate = 44100;

// Two channels of float samples, full scale at 1.
struct StereoBuffer {
	std::vector<float> l, r;

	explicit StereoBuffer(size_t frames = 0) : l(frames), r(frames) {}
	size_t frames() const { return l.size(); }
	// Mixes a sample pair in at frame `i`; frames past the end are dropped,
	// so a note's tail may run off the end of the song.
	void add(size_t i, float left, float right)
	{
		if(i < l.size()) {
			l[i] += left;
			r[i] += right;
		}
	}
};

inline double db_to_gain(double db) { return pow(10.0, db / 20.0); }
inline double gain_to_db(double g) { return 20.0 * log10(g > 1e-12 ? g : 1e-12); }

// Frequency of a MIDI note number (69 is A4 at 440 Hz); fractions detune.
inline double note_hz(double note) { return 440.0 * pow(2.0, (note - 69.0) / 12.0); }

// Equal-power pan law: -1 is hard left, 0 the centre, 1 hard right.
inline void pan_gains(float pan, float *gl, float *gr)
{
	float a = (pan + 1.0f) * 0.25f * (float)M_PI;
	*gl = cosf(a);
	*gr = sinf(a);
}

#endif  // GEN_MUSIC_AUDIO_H_
