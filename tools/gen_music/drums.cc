/*
 * Renders each drum and effect hit sample by sample into the output bus from the shared
 * oscillators, filters and the caller's noise generator. Each one-shot has a fixed length in
 * seconds, most have a short linear attack, their decays come from decay(), and end_fade makes the
 * cut at the length silent.
 */
#include "drums.h"

#include <math.h>

#include "filter.h"
#include "osc.h"

namespace {

size_t frames_of(double seconds) { return (size_t)(seconds * sample_rate); }

// Fades the last few milliseconds of a one-shot so that cutting it off at
// its length never clicks.
float end_fade(size_t i, size_t len)
{
	const size_t fade = 256;
	// Over the last 256 frames the gain falls linearly to 1/256 at the final frame; with len 1000,
	// frame 900 gets 100/256. A sound shorter than 256 frames starts below full level.
	return i + fade < len ? 1.0f : (float)(len - i) / fade;
}

}  // namespace

void kick(StereoBuffer &out, size_t at, float gain, Rng &rng)
{
	size_t len = frames_of(0.5);
	double phase = 0.0;
	OnePole click_hp;
	click_hp.set(2000.0);
	for(size_t i = 0; i < len; i++) {
		double t = (double)i / sample_rate;
		// Pitch starts at 46 + 110 + 260 = 416 Hz and settles to 46 Hz; the 5 ms term gives the
		// snap, the 40 ms term the body's drop. Accumulating phase keeps the wave continuous as
		// the frequency moves.
		double f = 46.0 + 110.0 * exp(-t / 0.04) + 260.0 * exp(-t / 0.005);
		phase += f / sample_rate;
		float body = (float)sin(2.0 * M_PI * phase);
		float amp = t < 0.002 ? (float)(t / 0.002) : 1.0f;
		amp *= t < 0.05 ? 1.0f : decay(t - 0.05, 0.16);
		float click = click_hp.high(rng.bipolar()) * decay(t, 0.0025) * 0.35f;
		// Dividing by tanhf(1.8) maps a full-amplitude body back to 1 after saturation, so gain
		// alone sets the level.
		float s = tanhf(1.8f * body * amp) / tanhf(1.8f) + click;
		s *= gain * end_fade(i, len);
		out.add(at + i, s, s);
	}
}

void clap(StereoBuffer &out, size_t at, float gain, Rng &rng)
{
	size_t len = frames_of(0.4);
	Svf bp_l, bp_r;
	bp_l.set(1150.0, 1.1);
	bp_r.set(1250.0, 1.1);
	for(size_t i = 0; i < len; i++) {
		double t = (double)i / sample_rate;
		// The bursts are separate hands; the tail is the room.
		float env = 0.0f;
		for(int b = 0; b < 3; b++) {
			// Bursts start at 0, 11 and 22 ms; the room tail starts with the third.
			double tb = t - b * 0.011;
			if(tb >= 0.0) env += decay(tb, 0.0035);
		}
		if(t > 0.022) env += 0.9f * decay(t - 0.022, 0.085);
		// Overlapping bursts and tail can sum past 1, so the envelope is clamped.
		if(env > 1.0f) env = 1.0f;
		float n = rng.bipolar();
		float n2 = rng.bipolar();
		// Each channel mixes both noises crosswise and its band-pass sits at a slightly different
		// centre, so the clap is wide yet partly correlated.
		bp_l.tick(n + 0.3f * n2);
		bp_r.tick(n2 + 0.3f * n);
		float s = gain * env * end_fade(i, len) * 2.2f;
		out.add(at + i, bp_l.band * s, bp_r.band * s);
	}
}

void snare(StereoBuffer &out, size_t at, float gain, float tone_hz, Rng &rng)
{
	size_t len = frames_of(0.3);
	Osc body;
	body.set_freq(tone_hz);
	Svf hp;
	hp.set(1800.0, 0.7);
	for(size_t i = 0; i < len; i++) {
		double t = (double)i / sample_rate;
		float tone = body.sine() * decay(t, 0.045);
		hp.tick(rng.bipolar());
		float rattle = hp.high * decay(t, 0.075);
		float s = gain * (0.6f * tone + 0.7f * rattle) * end_fade(i, len);
		out.add(at + i, s, s);
	}
}

void hat(StereoBuffer &out, size_t at, float gain, float decay_s, float pan, Rng &rng)
{
	// Six decay times plus 10 ms: a decay of 0.03 s gives 0.19 s, 8379 frames.
	size_t len = frames_of(decay_s * 6.0 + 0.01);
	// Inharmonic square partials give the metal; the noise gives the hiss.
	static const double partials[6] = {317.0, 421.0, 563.0, 781.0, 997.0, 1319.0};
	Osc osc[6];
	for(int p = 0; p < 6; p++) osc[p].set_freq(partials[p] * 3.1);
	Svf hp, bp;
	hp.set(7200.0, 0.7);
	bp.set(10500.0, 1.5);
	float gl, gr;
	pan_gains(pan, &gl, &gr);
	for(size_t i = 0; i < len; i++) {
		double t = (double)i / sample_rate;
		float metal = 0.0f;
		for(int p = 0; p < 6; p++) metal += osc[p].square();
		float x = rng.bipolar() + 0.12f * metal;
		hp.tick(x);
		bp.tick(hp.high);
		float env = (t < 0.0005 ? (float)(t / 0.0005) : 1.0f) * decay(t, decay_s);
		float s = gain * env * (0.8f * hp.high + 0.6f * bp.band) * end_fade(i, len);
		out.add(at + i, s * gl, s * gr);
	}
}

void crash(StereoBuffer &out, size_t at, float gain, Rng &rng)
{
	size_t len = frames_of(3.5);
	Svf hp_l, hp_r;
	hp_l.set(3800.0, 0.8);
	hp_r.set(3600.0, 0.8);
	OnePole soft_l, soft_r;
	soft_l.set(12000.0);
	soft_r.set(12000.0);
	for(size_t i = 0; i < len; i++) {
		double t = (double)i / sample_rate;
		float env = (t < 0.003 ? (float)(t / 0.003) : 1.0f) * (0.6f * decay(t, 0.25) + 0.4f * decay(t, 1.3));
		hp_l.tick(rng.bipolar());
		hp_r.tick(rng.bipolar());
		float s = gain * env * end_fade(i, len);
		out.add(at + i, soft_l.low(hp_l.high) * s, soft_r.low(hp_r.high) * s);
	}
}

void boom(StereoBuffer &out, size_t at, float gain)
{
	size_t len = frames_of(2.0);
	double phase = 0.0;
	for(size_t i = 0; i < len; i++) {
		double t = (double)i / sample_rate;
		double f = 36.0 + 30.0 * exp(-t / 0.25);
		phase += f / sample_rate;
		float amp = (t < 0.004 ? (float)(t / 0.004) : 1.0f) * decay(t, 0.55);
		float s = gain * amp * (float)sin(2.0 * M_PI * phase) * end_fade(i, len);
		out.add(at + i, s, s);
	}
}

void riser(StereoBuffer &out, size_t from, size_t to, float gain, Rng &rng)
{
	// An empty or reversed span draws nothing.
	if(to <= from) return;
	size_t len = to - from;
	Svf bp_l, bp_r;
	for(size_t i = 0; i < len; i++) {
		double x = (double)i / len;
		// Coefficients are recomputed only every 16th frame; the sweep moves too slowly for the
		// steps to matter.
		if((i & 15) == 0) {
			// An exponential sweep sounds like an even climb.
			double hz = 350.0 * pow(9000.0 / 350.0, x * x);
			bp_l.set(hz, 2.0 + 3.0 * x);
			bp_r.set(hz * 1.06, 2.0 + 3.0 * x);
		}
		bp_l.tick(rng.bipolar());
		bp_r.tick(rng.bipolar());
		float env = (float)(x * x) * gain * end_fade(i, len);
		out.add(from + i, bp_l.band * env, bp_r.band * env);
	}
}
