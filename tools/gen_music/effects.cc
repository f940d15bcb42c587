#include "effects.h"

#include <math.h>

#include "filter.h"

namespace {

// A circular delay line of fixed length.
class DelayLine {
public:
	explicit DelayLine(size_t length) : buf(length, 0.0f), pos(0) {}

	// The sample written `length` frames ago.
	float read() const { return buf[pos]; }
	void write(float x)
	{
		buf[pos] = x;
		if(++pos == buf.size()) pos = 0;
	}

private:
	std::vector<float> buf;
	size_t pos;
};

// A Schroeder allpass: smears transients into a dense onset without
// colouring the spectrum.
class Allpass {
public:
	Allpass(size_t length, float gain) : line(length), g(gain) {}

	float tick(float x)
	{
		float d = line.read();
		float v = x + g * d;
		line.write(v);
		return d - g * v;
	}

private:
	DelayLine line;
	float g;
};

}  // namespace

void ping_pong_delay(const std::vector<float> &in, StereoBuffer &out, size_t delay_frames,
		float feedback, float damp_hz)
{
	DelayLine left(delay_frames), right(delay_frames);
	OnePole damp_l, damp_r, low_cut;
	damp_l.set(damp_hz);
	damp_r.set(damp_hz);
	low_cut.set(300.0);
	for(size_t i = 0; i < out.frames(); i++) {
		float x = i < in.size() ? low_cut.high(in[i]) : 0.0f;
		float yl = left.read();
		float yr = right.read();
		left.write(x + feedback * damp_r.low(yr));
		right.write(feedback * damp_l.low(yl));
		out.l[i] += yl;
		out.r[i] += yr;
	}
}

void reverb(const StereoBuffer &in, StereoBuffer &out, float decay_s, float damp_hz, float predelay_s)
{
	// Mutually prime lengths (about 30 to 95 ms) so that echoes never line up.
	static const size_t lengths[8] = {1327, 1601, 1867, 2111, 2539, 2803, 3323, 4129};
	const int n = 8;
	std::vector<DelayLine> lines;
	float gains[n];
	OnePole damp[n];
	for(int k = 0; k < n; k++) {
		lines.emplace_back(lengths[k]);
		// Each pass through a line loses its share of 60 dB per decay time.
		gains[k] = (float)pow(10.0, -3.0 * lengths[k] / (decay_s * sample_rate));
		damp[k].set(damp_hz);
	}
	Allpass diff_l1(142, 0.6f), diff_l2(379, 0.6f), diff_r1(151, 0.6f), diff_r2(397, 0.6f);
	size_t pre = (size_t)(predelay_s * sample_rate) + 1;
	DelayLine pre_l(pre), pre_r(pre);

	for(size_t i = 0; i < out.frames(); i++) {
		float il = pre_l.read(), ir = pre_r.read();
		pre_l.write(in.l[i]);
		pre_r.write(in.r[i]);
		il = diff_l2.tick(diff_l1.tick(il));
		ir = diff_r2.tick(diff_r1.tick(ir));

		float y[n];
		float sum = 0.0f;
		for(int k = 0; k < n; k++) {
			y[k] = damp[k].low(lines[k].read() * gains[k]);
			sum += y[k];
		}
		// Householder feedback: lossless, and every line feeds every other.
		float h = sum * (2.0f / n);
		for(int k = 0; k < n; k++) {
			float input = (k % 2 == 0) ? il : ir;
			lines[k].write(y[k] - h + input);
		}
		out.l[i] += 0.5f * (y[0] - y[2] + y[4] - y[6]);
		out.r[i] += 0.5f * (y[1] - y[3] + y[5] - y[7]);
	}
}

std::vector<float> duck_envelope(const std::vector<size_t> &kick_frames, size_t frames, float release_s)
{
	std::vector<float> env(frames, 0.0f);
	size_t release = (size_t)(release_s * sample_rate);
	// The dip starts a few milliseconds early: a sudden gain step on a held
	// pad would click.
	const size_t attack = sample_rate / 250;
	for(size_t k : kick_frames) {
		size_t from = k > attack ? k - attack : 0;
		for(size_t i = from; i < k + release && i < frames; i++) {
			float v;
			if(i < k) {
				float x = (float)(i - from) / attack;
				v = x * x * (3.0f - 2.0f * x);
			} else {
				float x = 1.0f - (float)(i - k) / release;
				v = x * x;
			}
			if(v > env[i]) env[i] = v;
		}
	}
	return env;
}
