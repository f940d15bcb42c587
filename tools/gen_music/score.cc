#include "score.h"

#include <math.h>

const Section sections[] = {
	{"intro", 0},
	{"build", build_bar},
	{"drop", drop_bar},
	{"breakdown", breakdown_bar},
	{"build2", build2_bar},
	{"drop2", drop2_bar},
	{"outro", outro_bar},
};
const int section_count = sizeof sections / sizeof sections[0];

namespace {

// i - VI - III - VII in A minor, voiced so that E4 rings through every chord.
const Chord main_progression[4] = {
	{"Am(add9)", 33, {57, 60, 64, 71}},
	{"Fmaj7", 29, {53, 57, 60, 64}},
	{"C(add9)", 36, {52, 55, 60, 62}},
	{"G6", 31, {55, 59, 62, 64}},
};

// VI - VII - v - i: the breakdown lifts instead of circling.
const Chord breakdown_progression[4] = {
	{"Fmaj7", 29, {53, 57, 60, 64}},
	{"G6", 31, {55, 59, 62, 64}},
	{"Em7", 28, {52, 55, 59, 62}},
	{"Am(add9)", 33, {57, 60, 64, 71}},
};

// Tresillo phrasing (3 + 3 + 2 sixteenths) in the first half of each bar.
const MelodyNote theme_notes[] = {
	{0, 0, 3, 76}, {0, 3, 3, 74}, {0, 6, 2, 72}, {0, 8, 2, 74}, {0, 10, 6, 76},
	{1, 0, 3, 72}, {1, 3, 3, 69}, {1, 6, 2, 72}, {1, 8, 4, 77}, {1, 12, 4, 76},
	{2, 0, 3, 76}, {2, 3, 3, 74}, {2, 6, 2, 72}, {2, 8, 2, 74}, {2, 10, 6, 79},
	{3, 0, 6, 74}, {3, 6, 2, 71}, {3, 8, 4, 74}, {3, 12, 4, 71},
	{4, 0, 3, 76}, {4, 3, 3, 74}, {4, 6, 2, 72}, {4, 8, 2, 74}, {4, 10, 2, 76}, {4, 12, 4, 81},
	{5, 0, 3, 79}, {5, 3, 3, 77}, {5, 6, 2, 76}, {5, 8, 8, 72},
	{6, 0, 3, 76}, {6, 3, 3, 74}, {6, 6, 2, 72}, {6, 8, 2, 67}, {6, 10, 6, 72},
	{7, 0, 3, 71}, {7, 3, 3, 72}, {7, 6, 4, 74}, {7, 10, 6, 71},
};

// The hook's first three notes, as a hint in the intro.
const MelodyNote motif_notes[] = {
	{0, 0, 3, 76}, {0, 3, 3, 74}, {0, 6, 10, 72},
};

const MelodyNote breakdown_notes[] = {
	{0, 0, 3, 69}, {0, 3, 3, 72}, {0, 6, 2, 77}, {0, 8, 8, 76},
	{1, 0, 3, 71}, {1, 3, 3, 74}, {1, 6, 2, 79}, {1, 8, 8, 74},
	{2, 0, 3, 71}, {2, 3, 3, 76}, {2, 6, 2, 79}, {2, 8, 4, 76}, {2, 12, 4, 74},
	{3, 0, 6, 72}, {3, 6, 2, 71}, {3, 8, 8, 69},
};

// Filter sweeps: closed in the intro, opening through each build, bright
// in the drops, closing again at the end.
const LanePoint pad_cutoff_points[] = {
	{0, 350}, {build_bar, 1300}, {drop_bar, 2600}, {drop_bar, 4200}, {breakdown_bar, 4200},
	{breakdown_bar, 900}, {build2_bar, 4500}, {drop2_bar, 3000}, {drop2_bar, 5000},
	{outro_bar, 5000}, {song_bars, 450},
};
const LanePoint arp_cutoff_points[] = {
	{0, 450}, {build_bar, 700}, {drop_bar, 4200}, {drop_bar, 2600}, {breakdown_bar, 2600},
	{breakdown_bar, 500}, {build2_bar, 1400}, {drop2_bar, 4500}, {drop2_bar, 3200},
	{outro_bar, 3200}, {song_bars, 350},
};
const LanePoint bass_cutoff_points[] = {
	{0, 150}, {build_bar, 160}, {drop_bar, 700}, {drop_bar, 520}, {breakdown_bar, 520},
	{build2_bar, 150}, {drop2_bar, 750}, {drop2_bar, 560}, {outro_bar, 560}, {final_chord_bar, 180},
};
const LanePoint lead_cutoff_points[] = {
	{0, 1400}, {build2_bar, 1400}, {build2_bar, 300}, {drop2_bar, 1700}, {song_bars, 1700},
};
// Levels: the pad swells in and thins out; the arpeggio grows, then fades.
const LanePoint pad_level_points[] = {
	{0, 0.2}, {2, 1.0}, {final_chord_bar, 1.0}, {song_bars, 0.5},
};
const LanePoint arp_level_points[] = {
	{0, 0.5}, {build_bar, 0.8}, {drop_bar, 1.0}, {outro_bar + 8, 1.0}, {song_bars, 0.12},
};

}  // namespace

const Chord &chord_at(int bar)
{
	if(bar >= breakdown_bar && bar < build2_bar) {
		return breakdown_progression[(bar - breakdown_bar) % 4];
	}
	// The outro rests on the tonic.
	if(bar >= final_chord_bar) return main_progression[0];
	return main_progression[bar % 4];
}

const Phrase theme = {theme_notes, sizeof theme_notes / sizeof theme_notes[0], 8};
const Phrase motif = {motif_notes, sizeof motif_notes / sizeof motif_notes[0], 1};
const Phrase breakdown_theme = {breakdown_notes, sizeof breakdown_notes / sizeof breakdown_notes[0], 4};

// Indices into the chord's voicing an octave up (0-3) and two octaves up (4-5).
const int arp_pattern[steps_per_bar] = {0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 3, 5, 4, 3, 2};

#define LANE(points) {points, sizeof points / sizeof points[0]}
const Lane pad_cutoff = LANE(pad_cutoff_points);
const Lane arp_cutoff = LANE(arp_cutoff_points);
const Lane bass_cutoff = LANE(bass_cutoff_points);
const Lane lead_cutoff = LANE(lead_cutoff_points);
const Lane pad_level = LANE(pad_level_points);
const Lane arp_level = LANE(arp_level_points);
#undef LANE

double Lane::at(double bar) const
{
	if(bar <= points[0].bar) return points[0].value;
	for(int i = 0; i + 1 < count; i++) {
		const LanePoint &a = points[i];
		const LanePoint &b = points[i + 1];
		if(bar >= b.bar) continue;
		double x = (bar - a.bar) / (b.bar - a.bar);
		return a.value * pow(b.value / a.value, x);
	}
	return points[count - 1].value;
}
