// Moving a part's start or end in the script's text, for the director's
// timeline: only the time of that START_PART or END_PART line changes, in
// the unit the line already uses, and every other byte stays. A move that
// would change more than that, or leave the script wrong, is refused with
// the reason.
#ifndef DIRECTOR_SCRIPT_EDIT_H_
#define DIRECTOR_SCRIPT_EDIT_H_

#include <string>

// Gives line `line_number` of text (a START_PART or END_PART line) the time
// to_ms. A line written in seconds takes whole seconds (the nearest), one
// in milliseconds the time itself; a line without a time gets one in
// milliseconds. Returns false with *why and out untouched when the move is
// refused: a time below 0, a line that is not there or not a part's start
// or end, a time that is not a plain number, an END_PART that would come
// at or before its START_PART (or a START_PART at or after its END_PART),
// or a time that would pass another line (lines run in file order, so it
// would hold back the lines after it, or not run at its time).
bool move_line_time(const std::string &text, int line_number, long to_ms,
		std::string *out, std::string *why);

#endif  // DIRECTOR_SCRIPT_EDIT_H_
