#include "master.h"

#include <math.h>

#include <deque>
#include <vector>

#include "loudness.h"

void limit_peaks(StereoBuffer &buf, float ceiling, double lookahead_s, double release_s)
{
	size_t n = buf.frames();
	size_t look = (size_t)(lookahead_s * sample_rate);
	if(n == 0 || look == 0) return;

	// The gain each frame needs on its own.
	std::vector<float> need(n);
	for(size_t i = 0; i < n; i++) {
		float p = fmaxf(fabsf(buf.l[i]), fabsf(buf.r[i]));
		need[i] = p > ceiling ? ceiling / p : 1.0f;
	}

	// The smallest need over the next `look` frames (a sliding minimum),
	// released slowly. Every value is at most the need of any frame within
	// `look` after it...
	std::vector<float> gain(n);
	std::deque<size_t> window;
	size_t next = 0;
	float held = 1.0f;
	float recover = (float)(1.0 - exp(-1.0 / (release_s * sample_rate)));
	for(size_t i = 0; i < n; i++) {
		while(next < n && next < i + look) {
			while(!window.empty() && need[window.back()] >= need[next]) window.pop_back();
			window.push_back(next++);
		}
		while(window.front() < i) window.pop_front();
		held += (1.0f - held) * recover;
		held = fminf(held, need[window.front()]);
		gain[i] = held;
	}

	// ...so its average over the `look` frames up to a peak is at most the
	// peak's need: the gain glides down in time without a hard edge.
	double sum = 0.0;
	for(size_t i = 0; i < n; i++) {
		sum += gain[i];
		if(i >= look) sum -= gain[i - look];
		size_t count = i + 1 < look ? i + 1 : look;
		float g = (float)(sum / count);
		buf.l[i] = fmaxf(-ceiling, fminf(ceiling, buf.l[i] * g));
		buf.r[i] = fmaxf(-ceiling, fminf(ceiling, buf.r[i] * g));
	}
}

MasterResult master_mix(const StereoBuffer &mix, StereoBuffer &out, double target_lufs, double ceiling_db)
{
	MasterResult res = {0.0, 0.0, 0.0, 0};
	res.gain_db = target_lufs - integrated_loudness(mix);
	float ceiling = (float)db_to_gain(ceiling_db);
	for(int pass = 1;; pass++) {
		out = mix;
		float g = (float)db_to_gain(res.gain_db);
		for(size_t i = 0; i < out.frames(); i++) {
			out.l[i] *= g;
			out.r[i] *= g;
		}
		limit_peaks(out, ceiling, 0.005, 0.12);
		res.loudness = integrated_loudness(out);
		double miss = target_lufs - res.loudness;
		res.passes = pass;
		if(fabs(miss) < 0.05 || pass == 6) break;
		res.gain_db += miss;
	}
	res.peak_db = gain_to_db(sample_peak(out));
	return res;
}
