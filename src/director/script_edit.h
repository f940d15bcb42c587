// Changing times in the demo script's text, for the director's timeline.
// An edit gives some command lines a new time, and an FX line a new start
// or length. Each edited line keeps its bytes but for those numbers, written
// in the unit they were (seconds while the time is whole seconds,
// milliseconds otherwise). The script runs its lines in file order, so a
// line whose new time passes its neighbours moves within the file to where
// that time runs: after the last line that runs no later. Every other line,
// comments and blank lines among them, keeps its bytes and its order.
#ifndef DIRECTOR_SCRIPT_EDIT_H_
#define DIRECTOR_SCRIPT_EDIT_H_

#include <limits.h>

#include <string>
#include <vector>

struct LineEdit {
	static const long keep = LONG_MIN;

	int line = 0;           // the line's number, counted from 1
	long time = keep;       // the line's new time
	long fx_start = keep;   // an FX line's start (a flash's peak)
	long fx_length = keep;  // an FX line's duration (a flash's width)
};

// The latest time a line or an effect may reach, and what it is.
struct TimeLimit {
	long ms = 0;  // 0: none
	std::string what = "the music's end";
};

// Applies the edits to text as one change. Returns false with *why, and
// out untouched, when the edit is refused: a line that is not there or has
// no plain number to change, a time below 0 or past the limit, a part that
// would end at or before it starts (or would pair with another line), an
// effect that would end at or before it begins.
bool edit_script_lines(const std::string &text, const std::vector<LineEdit> &edits,
		const TimeLimit &limit, std::string *out, std::string *why);

// How a time is written in the unit of a number that was written in
// seconds or not: "12s" for 12000 in seconds, else "12345".
std::string written_time(long ms, bool seconds);

#endif  // DIRECTOR_SCRIPT_EDIT_H_
