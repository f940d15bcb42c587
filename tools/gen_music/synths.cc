/*
 * Renders one note of each pitched instrument by adding its samples into a shared stereo buffer at
 * `n.start + i`. Every call builds fresh oscillators and filters, so notes never share state; the
 * length comes from the envelope's end time through `note_frames`, except for the pluck (attack
 * plus decay) and the bell (a fixed three seconds). Filtered voices refresh their Svf coefficients
 * only every `filter_rate` frames. `pad_note` draws its start phases from the caller's Rng, so the
 * order of calls fixes the sound.
 */
#include "synths.h"

#include <math.h>

#include "filter.h"
#include "osc.h"

namespace {

double seconds(size_t frames) { return (double)frames / sample_rate; }

// The number of frames a note lasts with the given envelope.
size_t note_frames(const Note &n, const Adsr &env)
{
	// Held time plus release, truncated to frames, plus one so the rounding never cuts the tail
	// short: held 22050 frames and a 0.025 s release at 44.1 kHz give 23152 + 1 frames.
	return (size_t)(env.end(seconds(n.held)) * sample_rate) + 1;
}

// Filter coefficients cost a tangent; refreshing them every 16 frames is
// far quicker than any audible sweep.
const size_t filter_rate = 16;

}  // namespace

void bass_note(StereoBuffer &out, const Note &n, float cutoff_hz, float env_hz)
{
	static const Adsr env = {0.003f, 0.12f, 0.75f, 0.025f};
	double hz = note_hz(n.pitch);
	Osc saw, sub;
	saw.set_freq(hz);
	sub.set_freq(hz);
	Svf lp;
	size_t len = note_frames(n, env);
	double held = seconds(n.held);
	for(size_t i = 0; i < len; i++) {
		double t = seconds(i);
		// The cutoff starts `env_hz` above `cutoff_hz` and decays with a 70 ms time constant, so
		// after 0.07 s only about 37% of `env_hz` remains.
		if(i % filter_rate == 0) lp.set(cutoff_hz + env_hz * decay(t, 0.07), 1.3);
		lp.tick(saw.saw());
		// The sine sub at the same pitch bypasses the filter, so the fundamental holds steady
		// while the saw's brightness falls.
		float s = (0.75f * lp.low + 0.65f * sub.sine()) * env.at(t, held) * n.velocity;
		out.add(n.start + i, s, s);
	}
}

void sub_note(StereoBuffer &out, const Note &n)
{
	static const Adsr env = {0.8f, 0.5f, 0.9f, 1.2f};
	Osc sub;
	sub.set_freq(note_hz(n.pitch));
	size_t len = note_frames(n, env);
	double held = seconds(n.held);
	for(size_t i = 0; i < len; i++) {
		float s = sub.sine() * env.at(seconds(i), held) * n.velocity;
		out.add(n.start + i, s, s);
	}
}

void pad_note(StereoBuffer &out, const Note &n, Rng &rng)
{
	static const Adsr env = {0.35f, 0.8f, 0.85f, 0.9f};
	// Cents over 100 give fractional MIDI notes for `note_hz`; pans mirror around the centre, with
	// neighbouring detunes placed on opposite sides.
	static const float detune_cents[7] = {-19.0f, -12.0f, -5.0f, 0.0f, 5.0f, 12.0f, 19.0f};
	static const float pans[7] = {-0.85f, 0.6f, -0.35f, 0.0f, 0.35f, -0.6f, 0.85f};
	Osc osc[7];
	float gl[7], gr[7];
	for(int v = 0; v < 7; v++) {
		// Free-running phases keep the saws from starting as one sharp edge.
		osc[v] = Osc(rng.uniform());
		osc[v].set_freq(note_hz(n.pitch + detune_cents[v] / 100.0f));
		pan_gains(pans[v], &gl[v], &gr[v]);
	}
	size_t len = note_frames(n, env);
	double held = seconds(n.held);
	// Detuned saws add roughly in power, so dividing by the square root of the voice count keeps
	// seven about as loud as one.
	float level = n.velocity / sqrtf(7.0f);
	for(size_t i = 0; i < len; i++) {
		float l = 0.0f, r = 0.0f;
		for(int v = 0; v < 7; v++) {
			float s = osc[v].saw();
			l += s * gl[v];
			r += s * gr[v];
		}
		float a = env.at(seconds(i), held) * level;
		out.add(n.start + i, l * a, r * a);
	}
}

void lead_note(StereoBuffer &out, const Note &n, float cutoff_hz)
{
	static const Adsr env = {0.004f, 0.3f, 0.7f, 0.14f};
	Osc saw_l(0.0), saw_r(0.37), sq(0.0), vib;
	vib.set_freq(5.5);
	Svf lp_l, lp_r;
	size_t len = note_frames(n, env);
	double held = seconds(n.held);
	for(size_t i = 0; i < len; i++) {
		double t = seconds(i);
		// Vibrato fades in once the note has settled, as a player would.
		double depth = t < 0.2 ? 0.0 : (t < 0.6 ? (t - 0.2) / 0.4 : 1.0) * 0.12;
		double pitch = n.pitch + depth * vib.sine();
		if(i % filter_rate == 0) {
			double hz = note_hz(pitch);
			// A ±0.35% detune between the sides, with the right saw also starting at phase 0.37,
			// widens the stereo image.
			saw_l.set_freq(hz * 0.9965);
			saw_r.set_freq(hz * 1.0035);
			sq.set_freq(hz * 0.5);
			double fc = cutoff_hz + 3000.0 * decay(t, 0.22);
			lp_l.set(fc, 1.1);
			// The right filter sits 3% higher so the two channels differ in tone as well.
			lp_r.set(fc * 1.03, 1.1);
		}
		float sub = 0.35f * sq.square();
		lp_l.tick(saw_l.saw() + sub);
		lp_r.tick(saw_r.saw() + sub);
		float a = env.at(t, held) * n.velocity;
		out.add(n.start + i, lp_l.low * a, lp_r.low * a);
	}
}

void pluck_note(StereoBuffer &out, const Note &n, float cutoff_hz, float pan)
{
	static const Adsr env = {0.002f, 0.22f, 0.0f, 0.05f};
	double hz = note_hz(n.pitch);
	Osc saw, sq(0.25);
	saw.set_freq(hz);
	sq.set_freq(hz * 1.004);
	Svf lp;
	float gl, gr;
	pan_gains(pan, &gl, &gr);
	// The decay of the envelope sets the length, however long the key is held.
	size_t len = (size_t)((env.attack + env.decay) * sample_rate);
	for(size_t i = 0; i < len; i++) {
		double t = seconds(i);
		if(i % filter_rate == 0) lp.set(cutoff_hz + 2500.0 * decay(t, 0.05), 1.6);
		lp.tick(saw.saw() + 0.5f * sq.square());
		// A held time of 1 s lies beyond the note's length, so the release branch is never
		// reached.
		float a = env.at(t, 1.0) * n.velocity;
		out.add(n.start + i, lp.low * a * gl, lp.low * a * gr);
	}
}

void bell_note(StereoBuffer &out, const Note &n, float pan)
{
	double hz = note_hz(n.pitch);
	Osc mod, shimmer_mod;
	mod.set_freq(hz);
	// The shimmer's modulator runs at seven times the pitch and its carrier at twice the pitch,
	// adding a brief inharmonic edge.
	shimmer_mod.set_freq(hz * 7.0);
	float gl, gr;
	pan_gains(pan, &gl, &gr);
	size_t len = (size_t)(3.0 * sample_rate);
	double phase_c = 0.0, phase_s = 0.0;
	for(size_t i = 0; i < len; i++) {
		double t = seconds(i);
		// Phase modulation: the index falls faster than the level, so the
		// tone goes from bright to pure as it rings.
		double index = 1.8 * exp(-t / 0.35) + 0.35;
		double m = mod.sine() * index;
		double ms = shimmer_mod.sine() * 1.2 * exp(-t / 0.12);
		phase_c += hz / sample_rate;
		phase_s += 2.0 * hz / sample_rate;
		float tone = (float)sin(2.0 * M_PI * phase_c + m);
		float shimmer = (float)sin(2.0 * M_PI * phase_s + ms) * decay(t, 0.4) * 0.3f;
		float a = (t < 0.002 ? (float)(t / 0.002) : 1.0f) * decay(t, 1.1) * n.velocity;
		// The last 512 frames fade linearly to zero so the fixed three-second cut makes no click.
		if(i + 512 > len) a *= (float)(len - i) / 512.0f;
		float s = (tone + shimmer) * a;
		out.add(n.start + i, s * gl, s * gr);
	}
}
