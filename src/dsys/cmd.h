// The script commands: a table of handlers indexed by CommandType that
// turns a parsed script line into an action on the demo system.
#ifndef DSYS_CMD_H_
#define DSYS_CMD_H_

#include <set>
#include <string>

#include "dsys/script.h"

namespace cmd {

// Fills the table with the handlers of START_PART, END_PART, RENAME_PART,
// SET_RTARGET, SET_CLEAR, END and FX.
void register_commands();

// Runs the handler of type with the command's first argument as name (null
// when there is none) and the rest, null-terminated, as args (null is taken
// as no arguments). Returns the handler's result: false when the part is
// unknown or an argument is invalid. A type without a handler is a
// programming error that ends the process.
bool command(CommandType type, const char *name, const char **args);

// Checks a command without running it: the part it names is among names
// (a RENAME_PART adds its new name there), its target, flag or effect
// arguments are well formed. False with why when not.
bool check_command(CommandType type, const char *name, const char **args,
		std::set<std::string> *names, std::string *why);

// Takes the effects that FX commands scheduled out of the demo system's
// list and destroys them; effects added by other code are left alone.
// Called at graphics shutdown, while their GPU programs can still go.
void destroy_effects();

}  // namespace cmd

#endif  // DSYS_CMD_H_
