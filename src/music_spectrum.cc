#include "music_spectrum.h"

#include <math.h>

#include <algorithm>

#include <vorbis/vorbisfile.h>

#include "common/log.h"

struct MusicSpectrum::Decoder {
	OggVorbis_File vf;
};

namespace {

// A jump further ahead than this is a seek rather than a read on.
const long long read_ahead_limit = 1 << 16;
// Samples kept before the oldest one the last request needed.
const long long keep_behind = spectrum_window * (spectrum_smooth_steps + 2);
// Log scale: this many dB below a full-scale sine is 0.
const float floor_db = 90.0f;
// How much each older window weighs against the next newer one.
const float smooth_decay = 0.6f;

}  // namespace

MusicSpectrum::MusicSpectrum()
	: fft_(spectrum_window), in_(spectrum_window), out_(spectrum_window / 2 + 1)
{
	hann_.resize(spectrum_window);
	for(int i = 0; i < spectrum_window; i++) {
		hann_[i] = 0.5f - 0.5f * cosf(2.0f * (float)M_PI * i / spectrum_window);
	}
}

MusicSpectrum::~MusicSpectrum()
{
	if(vf_) ov_clear(&vf_->vf);
	delete vf_;
}

bool MusicSpectrum::open(const std::string &path)
{
	Decoder *d = new Decoder;
	if(ov_fopen(path.c_str(), &d->vf) != 0) {
		error("%s: cannot be read as Ogg Vorbis; the spectrum stays empty", path.c_str());
		delete d;
		return false;
	}
	vorbis_info *vi = ov_info(&d->vf, -1);
	rate_ = vi ? vi->rate : 44100;
	channels_ = vi ? vi->channels : 2;
	vf_ = d;
	cache_.clear();
	cache_start_ = 0;
	at_end_ = false;
	return true;
}

void MusicSpectrum::fill(long long from, long long to)
{
	if(!vf_) return;
	from = std::max(from, 0LL);
	long long cache_end = cache_start_ + (long long)cache_.size();
	if(to <= cache_end && from >= cache_start_) return;
	if(from < cache_start_ || from > cache_end + read_ahead_limit) {
		// Exact seeks decode the same samples as reading on does.
		cache_.clear();
		cache_start_ = from;
		at_end_ = ov_pcm_seek(&vf_->vf, from) != 0;
		cache_end = from;
	}
	while(cache_end < to && !at_end_) {
		float **pcm;
		int section;
		long n = ov_read_float(&vf_->vf, &pcm, 4096, &section);
		if(n == 0) {
			at_end_ = true;
			break;
		}
		if(n < 0) continue;  // a hole in the stream: read on
		for(long i = 0; i < n; i++) {
			float s = 0.0f;
			for(int c = 0; c < channels_; c++) s += pcm[c][i];
			cache_.push_back(s / channels_);
		}
		cache_end += n;
	}
	long long drop = from - keep_behind - cache_start_;
	if(drop > (long long)cache_.size() / 2 && drop > 0) {
		cache_.erase(cache_.begin(), cache_.begin() + drop);
		cache_start_ += drop;
	}
}

float MusicSpectrum::sample(long long i) const
{
	long long k = i - cache_start_;
	if(i < 0 || k < 0 || k >= (long long)cache_.size()) return 0.0f;
	return cache_[k];
}

void MusicSpectrum::spectrum_row(long long centre, float *row)
{
	long long first = centre - spectrum_window / 2;
	for(int i = 0; i < spectrum_window; i++) in_[i] = sample(first + i) * hann_[i];
	fft_.transform(in_.data(), out_.data());
	// A full-scale sine through the Hann window peaks at a quarter of the
	// window's length.
	const float full = spectrum_window / 4.0f;
	for(int k = 0; k < spectrum_width; k++) {
		float mag = std::abs(out_[k]) / full;
		float db = 20.0f * log10f(std::max(mag, 1e-9f));
		row[k] = std::min(std::max((db + floor_db) / floor_db, 0.0f), 1.0f);
	}
}

void MusicSpectrum::at(double ms, float *out)
{
	std::fill(out, out + 2 * spectrum_width, 0.0f);
	if(!vf_) return;
	long long centre = (long long)floor(ms * 0.001 * rate_ + 0.5);
	const long long step = spectrum_window / 2;
	fill(centre - step * spectrum_smooth_steps - spectrum_window / 2, centre + spectrum_window / 2);
	spectrum_row(centre, out);
	float *smooth = out + spectrum_width;
	float row[spectrum_width];
	float weight = 1.0f, total = 0.0f;
	for(int s = 0; s <= spectrum_smooth_steps; s++) {
		if(s == 0) {
			std::copy(out, out + spectrum_width, row);
		} else {
			spectrum_row(centre - step * s, row);
		}
		for(int k = 0; k < spectrum_width; k++) smooth[k] += row[k] * weight;
		total += weight;
		weight *= smooth_decay;
	}
	for(int k = 0; k < spectrum_width; k++) smooth[k] /= total;
}
