// What a drag on the director's timeline does to the demo script, in time
// terms: each gesture names what was grabbed and where it was, and turns
// into the line edits that move it (script_edit.h) as one change.
//
// - A part's end: that START_PART or END_PART line alone (a bar's end that
//   is not a cut, or any end with Ctrl).
// - A cut (a moment where a part ends and another starts, or a part starts
//   while others run) rolls: its START_PART and END_PART lines and every
//   SET_CLEAR and SET_RTARGET line at that moment; a flash that peaks on it,
//   keeping its line's lead; an effect that starts or ends on it, its length
//   changed so that its other end stays put.
// - A part's whole span: its START_PART, its END_PART and its own SET_ lines
//   at its start move together, the length kept.
// - An effect: a flash's peak, or an effect's start, the line keeping its
//   lead; or one end of it: an effect's start or its end (a flash's width,
//   about its peak).
#ifndef DIRECTOR_SCRIPT_GESTURES_H_
#define DIRECTOR_SCRIPT_GESTURES_H_

#include <string>
#include <vector>

#include "director/script_edit.h"

enum GestureKind {
	GESTURE_PART_END,      // line: the START_PART or END_PART line
	GESTURE_ROLL,          // from_ms: the cut
	GESTURE_PART_SPAN,     // line: the span's START_PART line
	GESTURE_EFFECT,        // line: the FX line
	GESTURE_EFFECT_START,  // line: the FX line
	GESTURE_EFFECT_END,    // line: the FX line
};

struct ScriptGesture {
	GestureKind kind = GESTURE_PART_END;
	int line = 0;
	double from_ms = 0;  // where the grabbed thing is now (see gesture_anchor)
	std::string what;    // how the log and the notice name it
};

// The time a gesture grabs in text: the line's time, the cut, the span's
// start, the flash's peak or the effect's start, or the edge of an effect.
// -1 when the gesture does not fit the text.
double gesture_anchor(const std::string &text, const ScriptGesture &g);

// The line edits that take what g grabbed to to_ms; false with *why when
// there is nothing there to move.
bool gesture_edits(const std::string &text, const ScriptGesture &g, long to_ms,
		std::vector<LineEdit> *edits, std::string *why);

// Both at once: the text after the gesture, or false with *why.
bool apply_gesture(const std::string &text, const ScriptGesture &g, long to_ms, const TimeLimit &limit,
		std::string *out, std::string *why);

#endif  // DIRECTOR_SCRIPT_GESTURES_H_
