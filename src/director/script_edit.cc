#include "director/script_edit.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "common/time_arg.h"
#include "director/script_lines.h"

namespace {

std::string show_time(unsigned long t)
{
	char buf[32];
	format_show_time(t, buf, sizeof buf);
	return buf;
}

std::string describe(const ScriptLine &l)
{
	std::string s = "line " + std::to_string(l.number) + " (" + l.keyword;
	for(const std::string &a : l.args) s += " " + a;
	return s + " at " + show_time(l.due) + ")";
}

// The line of the same part that pairs with l: the START_PART before an
// END_PART, the END_PART after a START_PART; -1 for none. Follows renames.
long partner(const std::vector<ScriptLine> &lines, size_t at)
{
	const ScriptLine &l = lines[at];
	std::string name = l.args[0];
	if(l.keyword == "END_PART") {
		for(size_t i = at; i-- > 0;) {
			const ScriptLine &p = lines[i];
			if(p.args.empty()) continue;
			if(p.keyword == "RENAME_PART" && p.args.size() >= 2 && p.args[1] == name) name = p.args[0];
			else if(p.keyword == "START_PART" && p.args[0] == name) return (long)i;
		}
	} else {
		for(size_t i = at + 1; i < lines.size(); i++) {
			const ScriptLine &p = lines[i];
			if(p.args.empty()) continue;
			if(p.keyword == "RENAME_PART" && p.args.size() >= 2 && p.args[0] == name) name = p.args[1];
			else if(p.keyword == "END_PART" && p.args[0] == name) return (long)i;
			else if(p.keyword == "START_PART" && p.args[0] == name) return -1;
		}
	}
	return -1;
}

}  // namespace

bool move_line_time(const std::string &text, int line_number, long to_ms,
		std::string *out, std::string *why)
{
	if(to_ms < 0) {
		*why = "a time below 0";
		return false;
	}
	std::vector<ScriptLine> lines = read_script_lines(text);
	size_t at = 0;
	while(at < lines.size() && lines[at].number != line_number) at++;
	if(at == lines.size()) {
		*why = "line " + std::to_string(line_number) + " holds no command";
		return false;
	}
	const ScriptLine &l = lines[at];
	if((l.keyword != "START_PART" && l.keyword != "END_PART") || l.args.empty()) {
		*why = "line " + std::to_string(line_number) + " is not a part's start or end";
		return false;
	}
	if(!l.plain_time) {
		*why = "the time of line " + std::to_string(line_number) + " is not a plain number; edit it by hand";
		return false;
	}

	std::string written;
	unsigned long t;
	if(l.seconds) {
		long s = lround(to_ms / 1000.0);
		written = std::to_string(s) + "s";
		t = (unsigned long)s * 1000;
	} else {
		written = std::to_string(to_ms);
		t = (unsigned long)to_ms;
	}

	long pair = partner(lines, at);
	if(pair >= 0) {
		const ScriptLine &p = lines[pair];
		bool start = l.keyword == "START_PART";
		if(start ? t >= p.due : t <= p.due) {
			*why = l.keyword + " " + l.args[0] + " would come " + (start ? "at or after its END_PART" :
					"at or before its START_PART") + ", " + describe(p);
			return false;
		}
	}
	// Lines run in file order: a time before the line above would not be
	// kept, one past the line below would hold that line back.
	if(at > 0 && t < lines[at - 1].due) {
		*why = l.keyword + " " + l.args[0] + " would come before " + describe(lines[at - 1]) +
			", which runs first (lines run in the order of the file)";
		return false;
	}
	if(at + 1 < lines.size() && t > lines[at + 1].due) {
		*why = l.keyword + " " + l.args[0] + " would come after " + describe(lines[at + 1]) +
			", which runs after it (lines run in the order of the file)";
		return false;
	}

	*out = text;
	if(l.time_len == 0) written += " ";
	out->replace(l.time_pos, l.time_len, written);
	return true;
}

