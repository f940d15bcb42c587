/*
 * Reads every command of the demo script once, up to and including END, and records each command's
 * time, kept non-decreasing, with the last time as the show's end.
 */
#include "script_scan.h"

#include <limits.h>
#include <stdio.h>

#include "dsys/script.h"

bool scan_script(const char *fname, ScriptTimes *out)
{
	DemoScript *ds = open_script(fname);
	if(!ds) {
		fprintf(stderr, "vendra-render: cannot open the demo script %s\n", fname);
		return false;
	}
	out->times.clear();
	out->end_msec = 0;
	Command cmd;
	while(get_next_command(ds, &cmd, ULONG_MAX) == 0) {
		unsigned long t = cmd.time;
		// Times 1000 then 500 are recorded as 1000 twice.
		if(!out->times.empty() && t < out->times.back()) {
			t = out->times.back();
		}
		out->times.push_back(t);
		bool end = cmd.type == CMD_END;
		free_command(&cmd);
		if(end) break;
	}
	close_script(ds);
	if(out->times.empty()) {
		fprintf(stderr, "vendra-render: the demo script %s holds no command\n", fname);
		return false;
	}
	out->end_msec = out->times.back();
	return true;
}
