/*
 * Splits script text into command lines, each with its written time, keyword and arguments, plus
 * byte offsets back into the text so a time or argument can be rewritten in place. read_time
 * measures the time written at a line's start. read_script_lines gives each line a due time, the
 * highest time seen so far. script_lines_end and paired_line then work over the vector it returns.
 */
#include "director/script_lines.h"

#include <ctype.h>
#include <limits.h>
#include <stdlib.h>

namespace {

bool is_blank(char c) { return isspace((unsigned char)c) != 0; }
bool is_digit(char c) { return isdigit((unsigned char)c) != 0; }

// Reads the time at the start of a line as the script reader does: the
// first run of digits, scaled by 1000 for every 's' that directly follows
// a digit, with every digit and blank up to the keyword taken in.
void read_time(const std::string &line, size_t begin, size_t *end, ScriptLine *out)
{
	size_t i = begin;
	// strtoul reads only the first run of digits; later runs are only counted. Example: "1s 500
	// FOO" gives t = 1, then 1000 at the 's', and "500" makes a second run, so time_len is 6 and
	// plain_time is false.
	unsigned long t = is_digit(line[i]) ? strtoul(line.c_str() + i, 0, 10) : 0;
	int esses = 0, digit_runs = 0;
	size_t last_time_char = begin;
	while(i < line.size()) {
		char c = line[i];
		if(is_digit(c)) {
			if(i == begin || !is_digit(line[i - 1])) digit_runs++;
			last_time_char = i + 1;
		} else if(c == 's' && i > 0 && is_digit(line[i - 1])) {
			// Saturates at ULONG_MAX instead of wrapping around.
			t = t > ULONG_MAX / 1000 ? ULONG_MAX : t * 1000;
			esses++;
			last_time_char = i + 1;
		} else if(!is_blank(c)) {
			break;
		}
		i++;
	}
	*end = i;
	out->time = t;
	out->time_len = last_time_char - begin;
	out->seconds = esses > 0;
	// A rewritable time is a single run of digits, with or without one trailing 's', such as
	// "1200" or "12s".
	out->plain_time = digit_runs == 1 && esses <= 1 &&
		(esses == 0 || line[last_time_char - 1] == 's');
	// A line without a time is marked rewritable, so a time can be inserted at time_pos.
	if(out->time_len == 0) out->plain_time = true;  // no time: one may be put in
}

}  // namespace

std::vector<ScriptLine> read_script_lines(const std::string &text)
{
	std::vector<ScriptLine> lines;
	// Running maximum: with times 5000 and then 3000, the second line's due is still 5000.
	unsigned long due = 0;
	int number = 0;
	size_t pos = 0;
	while(pos < text.size()) {
		size_t eol = text.find('\n', pos);
		if(eol == std::string::npos) eol = text.size();
		std::string line = text.substr(pos, eol - pos);
		number++;
		size_t s = 0;
		while(s < line.size() && is_blank(line[s])) s++;
		// Blank and '#' lines are skipped, but they still count toward number.
		if(s < line.size() && line[s] != '#') {
			ScriptLine sl;
			sl.number = number;
			size_t k;
			read_time(line, s, &k, &sl);
			// Offsets are absolute in text: the line's start plus the leading blanks.
			sl.time_pos = pos + s;
			// The keyword, then the arguments.
			size_t ke = k;
			while(ke < line.size() && !is_blank(line[ke])) ke++;
			// The keyword is upper-cased, so matching it is case-insensitive.
			for(size_t c = k; c < ke; c++) sl.keyword += (char)toupper((unsigned char)line[c]);
			size_t a = ke;
			for(;;) {
				while(a < line.size() && is_blank(line[a])) a++;
				if(a >= line.size()) break;
				size_t ae = a;
				while(ae < line.size() && !is_blank(line[ae])) ae++;
				sl.args.push_back(line.substr(a, ae - a));
				sl.arg_pos.push_back(pos + a);
				a = ae;
			}
			// A line with a time but no keyword is dropped and does not raise due.
			if(!sl.keyword.empty()) {
				if(sl.time > due) due = sl.time;
				sl.due = due;
				lines.push_back(sl);
			}
		}
		// When the last line has no newline, eol equals the size, so pos passes the end and the
		// loop stops.
		pos = eol + 1;
	}
	return lines;
}

unsigned long script_lines_end(const std::vector<ScriptLine> &lines)
{
	unsigned long end = 0;
	for(const ScriptLine &l : lines) {
		// due never decreases, so the last line's due is the latest one, unless an END line comes
		// first.
		end = l.due;
		if(l.keyword == "END") break;
	}
	return end;
}

long paired_line(const std::vector<ScriptLine> &lines, size_t at)
{
	if(at >= lines.size() || lines[at].args.empty()) return -1;
	const ScriptLine &l = lines[at];
	std::string name = l.args[0];
	if(l.keyword == "END_PART") {
		// Walks backward. Seen this way, "RENAME_PART a b" means the part was called a before, so
		// the search continues for a. Example: START_PART x, RENAME_PART x y, END_PART y pairs
		// with START_PART x.
		for(size_t i = at; i-- > 0;) {
			const ScriptLine &p = lines[i];
			if(p.args.empty()) continue;
			if(p.keyword == "RENAME_PART" && p.args.size() >= 2 && p.args[1] == name) name = p.args[0];
			else if(p.keyword == "START_PART" && p.args[0] == name) return (long)i;
		}
	} else if(l.keyword == "START_PART") {
		// A second START_PART of the same name, before any END_PART, ends the search with -1.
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
