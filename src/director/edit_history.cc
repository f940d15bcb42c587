/*
 * Keeps a bounded undo history of script changes: next_undo and next_redo peek at the change that
 * undone and redone then move between the two stacks; push drops the oldest past limit.
 */
#include "director/edit_history.h"

void EditHistory::push(const ScriptChange &change)
{
	done_.push_back(change);
	if(done_.size() > limit) done_.pop_front();
	// A new change ends the redo branch, so changes undone before it can no longer be redone.
	undone_.clear();
}

const ScriptChange *EditHistory::next_undo() const
{
	return done_.empty() ? 0 : &done_.back();
}

const ScriptChange *EditHistory::next_redo() const
{
	return undone_.empty() ? 0 : &undone_.back();
}

void EditHistory::undone()
{
	if(done_.empty()) return;
	undone_.push_back(done_.back());
	done_.pop_back();
}

void EditHistory::redone()
{
	if(undone_.empty()) return;
	done_.push_back(undone_.back());
	undone_.pop_back();
}

void EditHistory::clear()
{
	done_.clear();
	undone_.clear();
}
