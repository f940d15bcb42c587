#include "arrange.h"

#include "drums.h"
#include "filter.h"
#include "rng.h"
#include "score.h"
#include "synths.h"

namespace {

bool in(int bar, int from, int to) { return bar >= from && bar < to; }

bool in_drop(int bar) { return in(bar, drop_bar, breakdown_bar) || in(bar, drop2_bar, outro_bar); }

// The bar before each drop keeps only the roll and the riser, so the drop
// lands after a breath.
bool in_build(int bar) { return in(bar, build_bar, drop_bar - 1) || in(bar, build2_bar, drop2_bar - 1); }

// The outro strips down in halves: the full groove, then kick and hats.
bool in_outro_groove(int bar) { return in(bar, outro_bar, outro_bar + 8); }
bool in_outro_pulse(int bar) { return in(bar, outro_bar + 8, final_chord_bar); }

// The last bar of every eight in a drop ends in a snare fill.
bool fill_bar(int bar) { return in_drop(bar) && bar % 8 == 7; }

void place_kicks(Buses &b, Rng &rng)
{
	for(int bar = 0; bar < song_bars; bar++) {
		if(!(in_build(bar) || in_drop(bar) || in(bar, outro_bar, final_chord_bar))) continue;
		for(int beat = 0; beat < beats_per_bar; beat++) {
			if(fill_bar(bar) && beat == 3) continue;
			size_t at = frame_at(bar, beat * 4);
			kick(b.kick, at, 1.0f, rng);
			b.kick_frames.push_back(at);
		}
	}
}

// Rolls grow denser towards the drop: quarters in the first half, then
// eighths, then sixteenths in the last bar, rising in level and pitch.
void place_roll(Buses &b, int from, int to, Rng &rng)
{
	int bars = to - from;
	for(int bar = from; bar < to; bar++) {
		int left = to - bar;
		int every = left == 1 ? 1 : (left <= bars / 2 ? 2 : 4);
		for(int step = 0; step < steps_per_bar; step += every) {
			double x = ((bar - from) * steps_per_bar + step) / (double)(bars * steps_per_bar);
			float gain = (float)(0.06 + 0.26 * x * x);
			snare(b.drums, frame_at(bar, step), gain, (float)(190.0 + 90.0 * x), rng);
		}
	}
}

void place_drums(Buses &b, Rng &rng)
{
	for(int bar = 0; bar < song_bars; bar++) {
		bool backbeat = in(bar, build_bar + 8, drop_bar - 1) || in_drop(bar) || in_outro_groove(bar);
		bool sixteenths = in(bar, build_bar + 4, drop_bar - 1) || in_drop(bar) ||
				in(bar, build2_bar, drop2_bar - 1) || in_outro_groove(bar);
		bool eighths = in(bar, 4, build_bar) || in_outro_pulse(bar);
		for(int step = 0; step < steps_per_bar; step++) {
			size_t at = frame_at(bar, step);
			bool beat2or4 = step == 4 || step == 12;
			if(backbeat && beat2or4 && !(fill_bar(bar) && step == 12)) {
				clap(b.drums, at, 0.5f, rng);
				snare(b.drums, at, 0.22f, 200.0f, rng);
			}
			if(fill_bar(bar) && step >= 12) {
				snare(b.drums, at, 0.3f + 0.08f * (step - 12), 220.0f, rng);
			}

			// Hats: an open hat on the off-beat in the drops, sixteenths
			// with an off-beat accent around it, and a lighter pulse in the
			// intro and at the end.
			bool offbeat = step % 4 == 2;
			float humanise = 0.9f + 0.2f * rng.uniform();
			if(in_drop(bar) && offbeat) {
				hat(b.drums, at, 0.2f * humanise, 0.16f, -0.2f, rng);
			} else if(sixteenths) {
				float vel = offbeat ? 0.9f : (step % 2 == 0 ? 0.55f : 0.35f);
				hat(b.drums, at, 0.2f * vel * humanise, 0.03f, 0.25f, rng);
			} else if(eighths && offbeat) {
				hat(b.drums, at, 0.13f * humanise, 0.04f, 0.25f, rng);
			}
		}
	}
	place_roll(b, drop_bar - 4, drop_bar, rng);
	place_roll(b, build2_bar, drop2_bar, rng);
}

void place_fx(Buses &b, Rng &rng)
{
	const int crash_bars[] = {build_bar, drop_bar, drop_bar + 8, breakdown_bar, drop2_bar, drop2_bar + 8, outro_bar};
	for(int bar : crash_bars) crash(b.fx, frame_at(bar, 0), bar == build_bar ? 0.2f : 0.35f, rng);
	const int boom_bars[] = {drop_bar, breakdown_bar, drop2_bar, final_chord_bar};
	for(int bar : boom_bars) boom(b.fx, frame_at(bar, 0), 0.5f);
	riser(b.fx, frame_at(build_bar - 2, 0), frame_at(build_bar, 0), 0.2f, rng);
	riser(b.fx, frame_at(drop_bar - 8, 0), frame_at(drop_bar, 0), 0.3f, rng);
	riser(b.fx, frame_at(build2_bar, 0), frame_at(drop2_bar, 0), 0.3f, rng);
	riser(b.fx, frame_at(outro_bar - 1, 0), frame_at(outro_bar, 0), 0.15f, rng);
}

void place_bass(Buses &b)
{
	size_t step = step_frames();
	for(int bar = 0; bar < song_bars; bar++) {
		const Chord &c = chord_at(bar);
		float cutoff = (float)bass_cutoff.at(bar);
		if(in_drop(bar) || in_outro_groove(bar)) {
			// Rolling: three sixteenths between the kicks, the middle one an
			// octave up.
			for(int s = 0; s < steps_per_bar; s++) {
				if(s % 4 == 0) continue;
				bool up = s % 4 == 2;
				Note n = {frame_at(bar, s), step * 8 / 10, (float)(c.root + (up ? 12 : 0)), up ? 0.95f : 0.8f};
				bass_note(b.bass, n, cutoff, up ? 1400.0f : 900.0f);
			}
		} else if(in_build(bar) || in_outro_pulse(bar)) {
			// Pumping: one note on each off-beat.
			for(int s = 2; s < steps_per_bar; s += 4) {
				Note n = {frame_at(bar, s), step * 16 / 10, (float)c.root, 0.9f};
				bass_note(b.bass, n, cutoff, 700.0f);
			}
		}
		// A held sub under the second half of the breakdown.
		if(in(bar, breakdown_bar + 8, build2_bar)) {
			Note n = {frame_at(bar, 0), bar_frames(), (float)c.root + 12.0f, 0.2f};
			sub_note(b.bass, n);
		}
	}
}

// Pads hold each chord for as long as it lasts, then the whole bus goes
// through its cutoff and level lanes.
void place_pads(Buses &b, Rng &rng)
{
	int bar = 0;
	while(bar < song_bars) {
		const Chord &c = chord_at(bar);
		int end = bar + 1;
		while(end < song_bars && &chord_at(end) == &c) end++;
		for(int v = 0; v < 4; v++) {
			Note n = {frame_at(bar, 0), frame_at(end, 0) - frame_at(bar, 0), (float)c.voicing[v], 0.9f};
			pad_note(b.pad, n, rng);
		}
		bar = end;
	}

	// Two lowpass stages for a steep, smooth sweep; the highpass leaves the
	// low end to the bass.
	Svf lp1_l, lp1_r, lp2_l, lp2_r;
	OnePole hp_l, hp_r;
	hp_l.set(160.0);
	hp_r.set(160.0);
	double frames_per_bar = (double)bar_frames();
	float level = 0.0f;
	for(size_t i = 0; i < b.pad.frames(); i++) {
		if(i % 16 == 0) {
			double pos = i / frames_per_bar;
			double fc = pad_cutoff.at(pos);
			lp1_l.set(fc, 0.6);
			lp1_r.set(fc, 0.6);
			lp2_l.set(fc, 1.0);
			lp2_r.set(fc, 1.0);
			level = (float)pad_level.at(pos);
		}
		lp1_l.tick(b.pad.l[i]);
		lp1_r.tick(b.pad.r[i]);
		lp2_l.tick(lp1_l.low);
		lp2_r.tick(lp1_r.low);
		b.pad.l[i] = hp_l.high(lp2_l.low) * level;
		b.pad.r[i] = hp_r.high(lp2_r.low) * level;
	}
}

// Sixteenths from the second half of the intro on, eighths in the second
// half of the breakdown, silent in its first half.
void place_arp(Buses &b)
{
	size_t step = step_frames();
	for(int bar = 4; bar < song_bars; bar++) {
		if(in(bar, breakdown_bar, breakdown_bar + 4)) continue;
		const Chord &c = chord_at(bar);
		int every = in(bar, breakdown_bar, build2_bar) ? 2 : 1;
		for(int s = 0; s < steps_per_bar; s += every) {
			int idx = arp_pattern[s];
			int pitch = c.voicing[idx % 4] + (idx < 4 ? 12 : 24);
			double pos = bar + (double)s / steps_per_bar;
			float vel = (float)arp_level.at(pos) * (s % 4 == 0 ? 1.0f : 0.8f);
			Note n = {frame_at(bar, s), step, (float)pitch, vel};
			pluck_note(b.arp, n, (float)arp_cutoff.at(pos), s % 2 ? 0.4f : -0.4f);
		}
	}
}

// Plays a phrase from bar `from`, `octave` octaves up, on the lead or the bell.
void place_phrase(StereoBuffer &out, const Phrase &p, int from, int octave, float velocity, bool bell)
{
	size_t step = step_frames();
	for(int i = 0; i < p.count; i++) {
		const MelodyNote &m = p.notes[i];
		int bar = from + m.bar;
		// Slightly detached, so repeated notes still speak.
		Note n = {frame_at(bar, m.step), step * m.length - step / 4, (float)(m.pitch + 12 * octave), velocity};
		if(bell) {
			bell_note(out, n, i % 2 ? 0.2f : -0.2f);
		} else {
			double pos = bar + (double)m.step / steps_per_bar;
			lead_note(out, n, (float)lead_cutoff.at(pos));
		}
	}
}

void place_melodies(Buses &b)
{
	// The intro opens on the bell hinting at the hook.
	place_phrase(b.keys, motif, 0, 0, 0.5f, true);
	place_phrase(b.keys, motif, 4, 0, 0.4f, true);
	for(int bar = drop_bar; bar < breakdown_bar; bar += theme.bars) {
		place_phrase(b.lead, theme, bar, 0, 1.0f, false);
	}
	for(int bar = breakdown_bar + 4; bar < build2_bar; bar += breakdown_theme.bars) {
		place_phrase(b.keys, breakdown_theme, bar, 0, 0.8f, true);
	}
	// The second build previews the hook through a closed filter...
	place_phrase(b.lead, theme, build2_bar, 0, 0.8f, false);
	// ...and the second drop doubles it an octave up.
	for(int bar = drop2_bar; bar < outro_bar; bar += theme.bars) {
		place_phrase(b.lead, theme, bar, 0, 1.0f, false);
		place_phrase(b.lead, theme, bar, 1, 0.35f, false);
	}
	// The last chord gets its root and fifth on the bell.
	Note root = {frame_at(final_chord_bar, 0), bar_frames(), 69.0f, 0.7f};
	Note fifth = {frame_at(final_chord_bar, 8), bar_frames(), 76.0f, 0.5f};
	bell_note(b.keys, root, -0.2f);
	bell_note(b.keys, fifth, 0.2f);
}

}  // namespace

void arrange_song(Buses &b)
{
	Rng rng(0x76656e647261ull);
	place_kicks(b, rng);
	place_drums(b, rng);
	place_fx(b, rng);
	place_bass(b);
	place_pads(b, rng);
	place_arp(b);
	place_melodies(b);
}
