// The demo script reader. Each line of the script holds a time, a keyword and
// its arguments, separated by white space:
//
//     12s START_PART intro
//     45s FX flash 45s 400
//
// The time is milliseconds, or seconds with an 's' after the digits; a line
// without a time is due at once. Keywords are case-insensitive, arguments
// keep their case. Empty lines and lines starting with '#' are skipped.
// Lines are handed out in file order, one per call, and a line whose time
// has not come yet is held back until it has, so the frame loop can ask for
// the next command every frame until it is told to wait. Invalid lines are
// reported with their line numbers on the standard error stream and skipped.
#ifndef DSYS_SCRIPT_H_
#define DSYS_SCRIPT_H_

#include <stddef.h>
#include <stdio.h>

// A command's keyword; the value is the keyword's index in cmd_symb.
enum CommandType {
	CMD_UNKNOWN = -1,  // not recognised (yet)
	CMD_START_PART,
	CMD_END_PART,
	CMD_RENAME_PART,
	CMD_SET_RTARGET,
	CMD_SET_CLEAR,
	CMD_END,
	CMD_FX
};

// The keywords in upper case, indexed by CommandType, ending with a null.
extern const char *const cmd_symb[];

// One open script.
struct DemoScript {
	char *fname;      // copy of the file name
	FILE *file;
	char *line_buf;   // the current line, whole; empty when none is pending
	size_t line_cap;  // bytes allocated for line_buf
	long line;        // lines read so far, for messages
	char *text;       // the script's text when read from memory, else null
	long bad_line;    // the first line skipped as invalid, 0 for none
	char bad_reason[256];  // why that line was skipped
};

// One parsed command. The reader allocates argv; free it with free_command.
struct Command {
	unsigned long time = 0;         // milliseconds from the start of the demo
	CommandType type = CMD_UNKNOWN;
	char **argv = nullptr;          // the arguments after the keyword, null-terminated
	int argc = 0;
};

// Opens a script for reading; null (after logging why) when it cannot.
DemoScript *open_script(const char *fname);
// Opens a script held in memory (a copy of text is kept); name is used in
// messages. Null after logging when memory runs out.
DemoScript *open_script_text(const char *name, const char *text);
// Closes the file and frees the record; a null script is ignored.
void close_script(DemoScript *ds);

// Hands out the next command if it is due at `time` (milliseconds). Returns
// 0 with `cmd` filled and the line consumed, 1 when the next command is not
// due yet (nothing consumed, `cmd` untouched), or -1 at the end of the file
// (on every call from then on). `cmd` must not hold arguments that are still
// to be freed.
int get_next_command(DemoScript *ds, Command *cmd, unsigned long time);

// Frees the arguments of a command and empties it; safe to call twice.
void free_command(Command *cmd);

// Reads a time argument: decimal digits, times 1000 when an 's' follows
// them ("2s" is 2000, "2500" is 2500, "2.5s" is 2). Returns -1 when the text
// does not start with a digit or the value does not fit.
long str_to_time(const char *str);

#endif  // DSYS_SCRIPT_H_
