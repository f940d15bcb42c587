// What the director's timeline shows of the script: a lane per part in the
// order the script first starts them, with a span for each stretch a part
// runs (START_PART to END_PART, following RENAME_PART), and the effects
// (FX lines with their own start and duration; SET_RTARGET and SET_CLEAR
// as marks), and the cuts between parts. Built from the script's text
// alone.
#ifndef DIRECTOR_SHOW_TIMELINE_H_
#define DIRECTOR_SHOW_TIMELINE_H_

#include <string>
#include <vector>

#include "director/script_lines.h"

struct PartSpan {
	double start_ms = 0, end_ms = 0;
	int start_line = 0;   // the START_PART line's number
	int end_line = 0;     // the END_PART line's, 0 when the part runs to the end
	std::string label;    // the names it runs under, "intro" or "a > b"
};

struct PartLane {
	std::string name;     // the name the script first starts it under
	std::vector<PartSpan> spans;
};

struct EffectMark {
	double start_ms = 0, end_ms = 0;  // equal for a tick
	std::string label;                // the effect's kind, or the command
	bool small = false;               // SET_RTARGET, SET_CLEAR
	int line = 0;
};

struct ShowTimeline {
	std::vector<ScriptLine> lines;
	std::vector<PartLane> lanes;
	std::vector<EffectMark> effects;
	// The cuts, in time order: moments where a part starts as another ends,
	// or while others run.
	std::vector<double> cuts;
	double end_ms = 0;  // where the script ends
};

// Whether t is one of tl's cuts.
bool is_cut(const ShowTimeline &tl, double t);

ShowTimeline build_show_timeline(const std::string &script_text);

#endif  // DIRECTOR_SHOW_TIMELINE_H_
