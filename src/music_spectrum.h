// The music's spectrum at a show time, read from the music file itself, so
// the window and the offline renderer see the same values at the same
// time whatever their frame rates. Shader parts get it as a texture of
// spectrum_width texels by 2 rows:
//   row 0: the spectrum of the spectrum_window samples around the time
//          (a Hann window, mono), each bin log-scaled from -90 dB below a
//          full-scale sine (0) to a full-scale sine (1);
//   row 1: the same smoothed over time: a weighted mean of row 0 at the
//          time and at spectrum_smooth_steps earlier windows, each half a
//          window apart, nearer ones weighing more.
// Bin k is the frequency k * rate / spectrum_window. Main thread only.
#ifndef MUSIC_SPECTRUM_H_
#define MUSIC_SPECTRUM_H_

#include <complex>
#include <string>
#include <vector>

#include "common/fft.h"

const int spectrum_window = 1024;
const int spectrum_width = spectrum_window / 2;
const int spectrum_smooth_steps = 6;

class MusicSpectrum {
public:
	MusicSpectrum();
	~MusicSpectrum();
	MusicSpectrum(const MusicSpectrum &) = delete;
	MusicSpectrum &operator=(const MusicSpectrum &) = delete;

	// Opens an Ogg Vorbis file. False after an error naming it.
	bool open(const std::string &path);
	bool is_open() const { return vf_ != 0; }
	long rate() const { return rate_; }

	// Both rows at show time ms into out (2 * spectrum_width values, row 0
	// first). Without music every value is 0.
	void at(double ms, float *out);

private:
	struct Decoder;
	Decoder *vf_ = 0;
	long rate_ = 44100;
	int channels_ = 2;
	// Mono samples from sample index cache_start_ on.
	std::vector<float> cache_;
	long long cache_start_ = 0;
	bool at_end_ = false;
	// The transform and its buffers.
	RealFft fft_;
	std::vector<float> in_;
	std::vector<std::complex<float>> out_;
	std::vector<float> hann_;

	// Makes sure samples [from, to) are in the cache (those past the end
	// of the music are 0).
	void fill(long long from, long long to);
	float sample(long long i) const;
	// Row 0's values for the window centred on sample index centre.
	void spectrum_row(long long centre, float *row);
};

#endif  // MUSIC_SPECTRUM_H_
