// The times at which the demo script's commands run, read ahead of the
// show, so the renderer can draw a frame at the moment of each command and
// knows when the show ends.
#ifndef RENDER_SCRIPT_SCAN_H_
#define RENDER_SCRIPT_SCAN_H_

#include <vector>

struct ScriptTimes {
	// When each command runs, in file order; a command written with an
	// earlier time than the one before it runs with that one.
	std::vector<unsigned long> times;
	unsigned long end_msec;  // the show ends here: at END or the last command
};

// Reads the script. Returns false after a message naming the file when it
// cannot be opened or holds no command.
bool scan_script(const char *fname, ScriptTimes *out);

#endif  // RENDER_SCRIPT_SCAN_H_
