// The music's bars and sections, read from the cue file the music
// generator writes beside the track, for the director's jumps and its
// title line. Without a cue file a bar is 2 s and a section 10 s.
#ifndef DIRECTOR_MUSIC_GRID_H_
#define DIRECTOR_MUSIC_GRID_H_

#include <string>
#include <vector>

struct MusicSection {
	double start_ms;
	std::string name;
};

struct MusicGrid {
	double first_beat_ms = 0;
	double beat_ms = 500;
	int beats_per_bar = 4;
	double fallback_section_ms = 10000;  // used when sections is empty
	double length_ms = 0;                // the track's length, 0 when unknown
	std::vector<MusicSection> sections;  // in time order
};

// Reads a cue file ("key value" lines, "section <start_ms> <name>", '#'
// comments). Returns false after a warning naming the file and the problem,
// leaving the grid of 2 s bars and 10 s sections.
bool load_music_grid(const char *path, MusicGrid *grid);

// The start of the bar (or section) before t: the one t is in, unless t is
// within its first fifth of a second, which goes one further back; never
// below 0.
unsigned long previous_bar(const MusicGrid &grid, unsigned long t);
unsigned long next_bar(const MusicGrid &grid, unsigned long t);
unsigned long previous_section(const MusicGrid &grid, unsigned long t);
unsigned long next_section(const MusicGrid &grid, unsigned long t);
// The section t is in: its start, its end (the next one's start, or
// `end` for the last), and its name ("" without cues).
void section_at(const MusicGrid &grid, unsigned long t, unsigned long end,
		unsigned long *start, unsigned long *stop, std::string *name);
// "bar.beat", both counted from 1.
std::string bar_beat(const MusicGrid &grid, unsigned long t);

#endif  // DIRECTOR_MUSIC_GRID_H_
