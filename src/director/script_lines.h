// The demo script as lines of text, read the way the script reader reads
// them, for the tools that show and edit it: each command line with its
// time, where that time is written and in which unit, its keyword and its
// arguments. Comments, blank lines and lines the reader would skip are
// left out. Pure text work: no file, no display.
#ifndef DIRECTOR_SCRIPT_LINES_H_
#define DIRECTOR_SCRIPT_LINES_H_

#include <stddef.h>

#include <string>
#include <vector>

struct ScriptLine {
	int number = 0;            // counted from 1, as the reader's messages do
	unsigned long time = 0;    // milliseconds, as written
	unsigned long due = 0;     // when it runs: lines run in file order, so a
	                           // line is held back until the ones before it ran
	size_t time_pos = 0;       // byte offset of the written time in the text
	size_t time_len = 0;       // its length; 0 for a line without a time
	bool seconds = false;      // written in seconds ("12s")
	bool plain_time = false;   // digits with at most one 's': safe to rewrite
	std::string keyword;       // upper case
	std::vector<std::string> args;
	std::vector<size_t> arg_pos;  // byte offset of each argument in the text
};

// The command lines of a script's text, in file order.
std::vector<ScriptLine> read_script_lines(const std::string &text);

// Where the script ends: the time its last command runs (an END line ends
// it there too); 0 for a script without commands.
unsigned long script_lines_end(const std::vector<ScriptLine> &lines);

// The line of the same part that pairs with lines[at]: the START_PART
// before an END_PART, the END_PART after a START_PART; -1 for none (or
// for a line that is neither). Follows renames.
long paired_line(const std::vector<ScriptLine> &lines, size_t at);

#endif  // DIRECTOR_SCRIPT_LINES_H_
