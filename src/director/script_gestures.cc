/*
 * Turns a drag on the director's timeline into LineEdits. gesture_edits reads the lines from the
 * text afresh and dispatches on the gesture's kind to a helper that appends edits, and
 * gesture_anchor gives the time the dragged thing sits at now. apply_gesture feeds the edits to
 * edit_script_lines. That call does the limit and ordering checks, so the helpers compute new
 * times without bounding them.
 */
#include "director/script_gestures.h"

#include "common/time_arg.h"
#include "director/script_lines.h"
#include "dsys/script.h"

namespace {

struct Effect {
	long start = -1, length = -1;  // a flash's peak and width
	bool flash = false;
};

Effect effect_of(const ScriptLine &l)
{
	Effect e;
	if(l.keyword != "FX" || l.args.size() < 3) return e;
	e.start = str_to_time(l.args[1].c_str());
	e.length = str_to_time(l.args[2].c_str());
	e.flash = l.args[0] == "flash";
	// A negative length marks the line as no effect, like a non-FX line.
	if(e.length < 0) e.start = -1;
	return e;
}

// The odd millisecond of a flash's width goes after the peak: peak 1000 with width 301 lights from
// 850 to 1151.
long first_edge(const Effect &e) { return e.flash ? e.start - e.length / 2 : e.start; }
long last_edge(const Effect &e) { return e.flash ? e.start + (e.length + 1) / 2 : e.start + e.length; }

const ScriptLine *find_line(const std::vector<ScriptLine> &lines, int number, size_t *at = 0)
{
	for(size_t i = 0; i < lines.size(); i++) {
		if(lines[i].number != number) continue;
		if(at) *at = i;
		return &lines[i];
	}
	return 0;
}

std::string time_text(long t)
{
	char buf[32];
	format_show_time(t < 0 ? 0 : (unsigned long)t, buf, sizeof buf);
	return buf;
}

LineEdit retimed(const ScriptLine &l, long time)
{
	LineEdit e;
	e.line = l.number;
	e.time = time;
	return e;
}

// A flash whose width changes about its peak: its line comes as much
// earlier than the flash's first light as before.
LineEdit flash_width(const ScriptLine &l, const Effect &e, long width)
{
	// Line at 700, peak 1000, width 300: first light 850, lead 150; width 500 lights from 750, so
	// the line goes to 600.
	long lead_before_light = e.start - e.length / 2 - (long)l.time;
	LineEdit edit = retimed(l, e.start - width / 2 - lead_before_light);
	edit.fx_length = width;
	return edit;
}

bool roll_edits(const std::vector<ScriptLine> &lines, long cut, long to, std::vector<LineEdit> *edits,
		std::string *why)
{
	long d = to - cut;
	bool starts = false;
	for(const ScriptLine &l : lines) {
		// Only a line with its time written out (time_len above 0) that equals the cut sits on it.
		bool at_cut = (long)l.time == cut && l.time_len > 0;
		if(l.keyword == "START_PART" || l.keyword == "END_PART" || l.keyword == "SET_CLEAR" ||
				l.keyword == "SET_RTARGET") {
			if(!at_cut) continue;
			starts = starts || l.keyword == "START_PART";
			edits->push_back(retimed(l, to));
			continue;
		}
		Effect e = effect_of(l);
		if(e.start < 0) continue;
		// With a cut moved from 20000 to 21000, an effect at 20000 lasting 5000 becomes 21000
		// lasting 4000, keeping its end. One at 15000 lasting 5000 becomes 6000 long.
		if(e.flash) {
			if(e.start != cut) continue;
			LineEdit edit = retimed(l, (long)l.time + d);
			edit.fx_start = to;
			edits->push_back(edit);
		} else if(e.start == cut) {
			LineEdit edit = retimed(l, (long)l.time + d);
			edit.fx_start = to;
			edit.fx_length = e.length - d;
			edits->push_back(edit);
		} else if(e.start + e.length == cut) {
			LineEdit edit;
			edit.line = l.number;
			edit.fx_length = e.length + d;
			edits->push_back(edit);
		}
	}
	// The roll is refused unless a START_PART sits on the cut.
	if(!starts) {
		*why = "no part starts at " + time_text(cut) + ": there is no cut there";
		return false;
	}
	return true;
}

bool span_edits(const std::vector<ScriptLine> &lines, size_t at, long to, std::vector<LineEdit> *edits,
		std::string *why)
{
	const ScriptLine &s = lines[at];
	if(s.keyword != "START_PART" || s.args.empty()) {
		*why = "line " + std::to_string(s.number) + " does not start a part";
		return false;
	}
	long d = to - (long)s.time;
	edits->push_back(retimed(s, to));
	// The paired END_PART, if any, moves by the same amount, so the part keeps its length.
	long end = paired_line(lines, at);
	if(end >= 0) edits->push_back(retimed(lines[end], (long)lines[end].time + d));
	for(const ScriptLine &l : lines) {
		// SET_CLEAR and SET_RTARGET lines for the same part at the start's written time move
		// along.
		if((l.keyword == "SET_CLEAR" || l.keyword == "SET_RTARGET") && l.time == s.time &&
				l.time_len > 0 && !l.args.empty() && l.args[0] == s.args[0]) {
			edits->push_back(retimed(l, (long)l.time + d));
		}
	}
	return true;
}

bool effect_edits(const ScriptLine &l, GestureKind kind, long to, std::vector<LineEdit> *edits,
		std::string *why)
{
	Effect e = effect_of(l);
	if(e.start < 0) {
		*why = "line " + std::to_string(l.number) + " is not an effect with a start and a length";
		return false;
	}
	if(kind == GESTURE_EFFECT) {
		LineEdit edit = retimed(l, (long)l.time + to - e.start);
		edit.fx_start = to;
		edits->push_back(edit);
	} else if(e.flash) {
		// Peak 1000 with its first edge dragged to 800 gives width 400; dragging past the peak
		// gives a width of 0 or less, which edit_script_lines refuses.
		long half = kind == GESTURE_EFFECT_START ? e.start - to : to - e.start;
		edits->push_back(flash_width(l, e, 2 * half));
	} else if(kind == GESTURE_EFFECT_START) {
		LineEdit edit = retimed(l, (long)l.time + to - e.start);
		edit.fx_start = to;
		// The end stays put: the new length is the old end minus to.
		edit.fx_length = e.start + e.length - to;
		edits->push_back(edit);
	} else {
		// Every other kind drags the end, changing only the length.
		LineEdit edit;
		edit.line = l.number;
		edit.fx_length = to - e.start;
		edits->push_back(edit);
	}
	return true;
}

}  // namespace

double gesture_anchor(const std::string &text, const ScriptGesture &g)
{
	if(g.kind == GESTURE_ROLL) return g.from_ms;
	std::vector<ScriptLine> lines = read_script_lines(text);
	const ScriptLine *l = find_line(lines, g.line);
	// -1 when the line is missing or holds no effect.
	if(!l) return -1;
	if(g.kind == GESTURE_PART_END || g.kind == GESTURE_PART_SPAN) return (double)l->time;
	Effect e = effect_of(*l);
	if(e.start < 0) return -1;
	if(g.kind == GESTURE_EFFECT) return (double)e.start;
	return (double)(g.kind == GESTURE_EFFECT_START ? first_edge(e) : last_edge(e));
}

bool gesture_edits(const std::string &text, const ScriptGesture &g, long to_ms,
		std::vector<LineEdit> *edits, std::string *why)
{
	std::vector<ScriptLine> lines = read_script_lines(text);
	if(g.kind == GESTURE_ROLL) return roll_edits(lines, (long)g.from_ms, to_ms, edits, why);
	size_t at;
	const ScriptLine *l = find_line(lines, g.line, &at);
	if(!l) {
		*why = "line " + std::to_string(g.line) + " holds no command";
		return false;
	}
	switch(g.kind) {
	case GESTURE_PART_END:
		if(l->keyword != "START_PART" && l->keyword != "END_PART") {
			*why = "line " + std::to_string(g.line) + " is not a part's start or end";
			return false;
		}
		// Only this line moves; edit_script_lines refuses it if the part would end at or before
		// its start.
		edits->push_back(retimed(*l, to_ms));
		return true;
	case GESTURE_PART_SPAN:
		return span_edits(lines, at, to_ms, edits, why);
	default:
		return effect_edits(*l, g.kind, to_ms, edits, why);
	}
}

bool apply_gesture(const std::string &text, const ScriptGesture &g, long to_ms, const TimeLimit &limit,
		std::string *out, std::string *why)
{
	std::vector<LineEdit> edits;
	if(!gesture_edits(text, g, to_ms, &edits, why)) return false;
	return edit_script_lines(text, edits, limit, out, why);
}
