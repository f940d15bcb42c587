/*
 * Parses a cue file into a MusicGrid and answers the director's jumps and labels from it: the bar
 * or section before or after a time, the section holding a time, and bar.beat. Loading fills a
 * separate grid and copies it out only when every line passed. The queries share bar_ms,
 * section_starts and clamp_ms.
 */
#include "director/music_grid.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "common/log.h"

namespace {

// A press this soon after a bar or section start means the one before.
const double back_grace_ms = 200;

double bar_ms(const MusicGrid &grid) { return grid.beat_ms * grid.beats_per_bar; }

// Starts of the sections, or every fallback_section_ms when there are none,
// up to and including the first at or after `until`.
std::vector<double> section_starts(const MusicGrid &grid, double until)
{
	std::vector<double> starts;
	if(grid.sections.empty()) {
		// With 10 s sections and until 20000 this gives 0, 10000, 20000, 30000, because the loop
		// stops only after a start strictly past until.
		for(double s = 0; ; s += grid.fallback_section_ms) {
			starts.push_back(s);
			if(s > until) break;
		}
	} else {
		for(const MusicSection &s : grid.sections) starts.push_back(s.start_ms);
	}
	return starts;
}

// Rounds to the nearest millisecond, and anything below 0 becomes 0.
unsigned long clamp_ms(double t) { return t < 0 ? 0 : (unsigned long)lround(t); }

// Returns false so a caller can write ok = warn(...), which also ends the read loop.
bool warn(const char *path, int line, const char *what)
{
	warning("%s: line %d: %s; bars of 2 s and sections of 10 s are used", path, line, what);
	return false;
}

}  // namespace

bool load_music_grid(const char *path, MusicGrid *grid)
{
	*grid = MusicGrid();
	FILE *fp = fopen(path, "r");
	if(!fp) {
		info("%s: no cue file; bars of 2 s and sections of 10 s are used", path);
		return false;
	}
	// Lines go into read, not *grid, so a bad line midway leaves *grid as the default set above.
	MusicGrid read;
	char buf[512];
	int line = 0;
	bool ok = true;
	while(ok && fgets(buf, sizeof buf, fp)) {
		line++;
		char key[64], rest[448];
		// Unknown keys fall through every branch below and are ignored.
		if(buf[0] == '#' || sscanf(buf, "%63s %447[^\n]", key, rest) < 2) continue;
		char *end;
		double value = strtod(rest, &end);
		if(strcmp(key, "section") == 0) {
			while(*end == ' ' || *end == '\t') end++;
			// strtod leaves end at rest when there is no number; "section 16320 intro" gives start
			// 16320 and name "intro".
			if(end == rest || value < 0 || !*end) {
				ok = warn(path, line, "a section needs a start time and a name");
			} else if(!read.sections.empty() && value < read.sections.back().start_ms) {
				ok = warn(path, line, "sections out of time order");
			} else {
				read.sections.push_back({value, end});
			}
		} else if(strcmp(key, "length_ms") == 0) {
			if(end == rest || !(value >= 0)) ok = warn(path, line, "a bad number");
			else read.length_ms = value;
		} else if(strcmp(key, "beat_ms") == 0 || strcmp(key, "first_beat_ms") == 0 ||
				strcmp(key, "beats_per_bar") == 0) {
			bool positive = strcmp(key, "first_beat_ms") != 0;
			// first_beat_ms may be 0, but the other two must be above 0; the negated comparisons
			// also refuse NaN.
			if(end == rest || !(value >= 0) || (positive && !(value > 0)) || value > 1e7) {
				ok = warn(path, line, "a bad number");
			} else if(strcmp(key, "beat_ms") == 0) {
				read.beat_ms = value;
			} else if(strcmp(key, "first_beat_ms") == 0) {
				read.first_beat_ms = value;
			} else {
				// Truncated, so 0.5 becomes 0 and is refused.
				read.beats_per_bar = (int)value;
				if(read.beats_per_bar < 1) ok = warn(path, line, "a bad number");
			}
		}
	}
	fclose(fp);
	if(ok) *grid = read;
	return ok;
}

unsigned long previous_bar(const MusicGrid &grid, unsigned long t)
{
	double bar = bar_ms(grid);
	// With 2 s bars from 0, t=4100 gives floor(3900/2000)=1, so 2000; t=4300 gives 4000.
	double n = floor((t - back_grace_ms - grid.first_beat_ms) / bar);
	return clamp_ms(grid.first_beat_ms + n * bar);
}

unsigned long next_bar(const MusicGrid &grid, unsigned long t)
{
	double bar = bar_ms(grid);
	double n = floor((t - grid.first_beat_ms) / bar) + 1;
	return clamp_ms(grid.first_beat_ms + n * bar);
}

unsigned long previous_section(const MusicGrid &grid, unsigned long t)
{
	double prev = 0;
	for(double s : section_starts(grid, t)) {
		// Keeps the last start at least 200 ms before t, or 0 when none is.
		if(s <= t - back_grace_ms) prev = s;
	}
	return clamp_ms(prev);
}

unsigned long next_section(const MusicGrid &grid, unsigned long t)
{
	for(double s : section_starts(grid, t)) {
		if(s > t) return clamp_ms(s);
	}
	return t;  // already in the last section
}

void section_at(const MusicGrid &grid, unsigned long t, unsigned long end,
		unsigned long *start, unsigned long *stop, std::string *name)
{
	*start = 0;
	*stop = end;
	name->clear();
	// Without sections, end is ignored: t=25000 gives 20000 to 30000.
	if(grid.sections.empty()) {
		*start = clamp_ms(floor(t / grid.fallback_section_ms) * grid.fallback_section_ms);
		*stop = clamp_ms(*start + grid.fallback_section_ms);
		return;
	}
	for(size_t i = 0; i < grid.sections.size(); i++) {
		// Sections are in time order, so the last one started by t wins; before the first, the 0,
		// end and "" set above stay.
		if(grid.sections[i].start_ms <= t) {
			*start = clamp_ms(grid.sections[i].start_ms);
			*name = grid.sections[i].name;
			*stop = i + 1 < grid.sections.size() ? clamp_ms(grid.sections[i + 1].start_ms) : end;
		}
	}
}

std::string bar_beat(const MusicGrid &grid, unsigned long t)
{
	// With the defaults, t=4750 gives 9 beats, so bar 3, beat 2: "3.2". A time before the first
	// beat reads "1.1".
	double beats = floor((t - grid.first_beat_ms) / grid.beat_ms);
	if(beats < 0) beats = 0;
	long bar = (long)beats / grid.beats_per_bar + 1;
	long beat = (long)beats % grid.beats_per_bar + 1;
	return std::to_string(bar) + "." + std::to_string(beat);
}
