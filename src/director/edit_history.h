// The director's undo and redo of script edits: each edit is the file's
// text before and after. Undo writes the text before back, redo the text
// after, both only when the file still holds what the edit left (a change
// by hand in between is never overwritten). Keeps the last 100 edits.
#ifndef DIRECTOR_EDIT_HISTORY_H_
#define DIRECTOR_EDIT_HISTORY_H_

#include <deque>
#include <string>

struct ScriptChange {
	std::string before, after;
	std::string what;  // for the log: "END_PART intro to 0:16.320"
};

class EditHistory {
public:
	static const size_t limit = 100;

	// A new edit; forgets what could be redone.
	void push(const ScriptChange &change);
	// The edit to undo (its after must be the file's text now); null for none.
	const ScriptChange *next_undo() const;
	const ScriptChange *next_redo() const;
	// The edit was undone or redone: move it to the other side.
	void undone();
	void redone();
	void clear();

private:
	std::deque<ScriptChange> done_;
	std::deque<ScriptChange> undone_;
};

#endif  // DIRECTOR_EDIT_HISTORY_H_
