#include "director/script_edit.h"

#include <algorithm>

#include "common/time_arg.h"
#include "director/script_lines.h"

namespace {

const long keep = LineEdit::keep;

std::string show_time(long t)
{
	char buf[32];
	format_show_time(t < 0 ? 0 : (unsigned long)t, buf, sizeof buf);
	return buf;
}

std::string describe(const ScriptLine &l)
{
	std::string s = "line " + std::to_string(l.number) + " (" + l.keyword;
	for(const std::string &a : l.args) s += " " + a;
	return s + " at " + show_time((long)l.due) + ")";
}

std::string name_of(const ScriptLine &l)
{
	std::string s = l.keyword;
	if(!l.args.empty()) s += " " + l.args[0];
	return s;
}

// A time argument the edit may rewrite: digits, and at most an 's' after.
bool plain_arg(const std::string &a, bool *seconds)
{
	size_t digits = 0;
	while(digits < a.size() && isdigit((unsigned char)a[digits])) digits++;
	*seconds = digits + 1 == a.size() && a[digits] == 's';
	return digits > 0 && (digits == a.size() || *seconds);
}

bool is_part_line(const ScriptLine &l)
{
	return (l.keyword == "START_PART" || l.keyword == "END_PART") && !l.args.empty();
}

struct Replacement {
	size_t pos, len;
	std::string with;
};

// What an edit does to one line, checked.
struct LinePlan {
	long time;                        // when it runs after the edit
	bool moves = false;               // its time changed
	std::vector<Replacement> changes;
};

// The [begin, end) of every line of text, its line end included.
std::vector<std::pair<size_t, size_t>> physical_lines(const std::string &text)
{
	std::vector<std::pair<size_t, size_t>> out;
	size_t pos = 0;
	while(pos < text.size()) {
		size_t eol = text.find('\n', pos);
		size_t end = eol == std::string::npos ? text.size() : eol + 1;
		out.push_back({pos, end});
		pos = end;
	}
	return out;
}

// Checks one edit and works out what it changes on its line.
bool plan_edit(const ScriptLine &l, const LineEdit &e, const TimeLimit &limit, LinePlan *plan,
		std::string *why)
{
	auto past_limit = [&](long t) {
		return limit.ms > 0 && t > limit.ms;
	};
	auto too_late = [&](long t) {
		*why = name_of(l) + " would come past " + limit.what + " (" + show_time(limit.ms) +
			"), at " + show_time(t);
		return false;
	};
	if(e.time != keep) {
		if(!l.plain_time) {
			*why = "the time of line " + std::to_string(l.number) + " is not a plain number; edit it by hand";
			return false;
		}
		if(e.time < 0) {
			*why = name_of(l) + " would come at a time below 0";
			return false;
		}
		if(past_limit(e.time)) return too_late(e.time);
		std::string w = written_time(e.time, l.seconds);
		if(l.time_len == 0) w += " ";
		plan->changes.push_back({l.time_pos, l.time_len, w});
		plan->moves = e.time != (long)l.time;
		plan->time = e.time;
	}
	if(e.fx_start == keep && e.fx_length == keep) return true;

	if(l.keyword != "FX" || l.args.size() < 3) {
		*why = "line " + std::to_string(l.number) + " is not an effect with a start and a length";
		return false;
	}
	bool start_s, length_s;
	if(!plain_arg(l.args[1], &start_s) || !plain_arg(l.args[2], &length_s)) {
		*why = "the start or length of line " + std::to_string(l.number) +
			" is not a plain number; edit it by hand";
		return false;
	}
	long start = e.fx_start != keep ? e.fx_start : atol(l.args[1].c_str()) * (start_s ? 1000 : 1);
	long length = e.fx_length != keep ? e.fx_length : atol(l.args[2].c_str()) * (length_s ? 1000 : 1);
	std::string effect = l.args[0] + " of line " + std::to_string(l.number);
	if(length <= 0) {
		*why = "the " + effect + " would end at or before it begins";
		return false;
	}
	bool flash = l.args[0] == "flash";
	long first = flash ? start - length / 2 : start, last = flash ? start + (length + 1) / 2 : start + length;
	if(start < 0 || first < 0) {
		*why = "the " + effect + " would begin at a time below 0";
		return false;
	}
	if(past_limit(last)) {
		*why = "the " + effect + " would end past " + limit.what + " (" + show_time(limit.ms) +
			"), at " + show_time(last);
		return false;
	}
	if(e.fx_start != keep) plan->changes.push_back({l.arg_pos[1], l.args[1].size(), written_time(start, start_s)});
	if(e.fx_length != keep) plan->changes.push_back({l.arg_pos[2], l.args[2].size(), written_time(length, length_s)});
	return true;
}

}  // namespace

std::string written_time(long ms, bool seconds)
{
	if(seconds && ms % 1000 == 0) return std::to_string(ms / 1000) + "s";
	return std::to_string(ms);
}

bool edit_script_lines(const std::string &text, const std::vector<LineEdit> &edits,
		const TimeLimit &limit, std::string *out, std::string *why)
{
	std::vector<ScriptLine> lines = read_script_lines(text);
	const size_t n = lines.size();
	std::vector<LinePlan> plans(n);
	for(size_t i = 0; i < n; i++) plans[i].time = (long)lines[i].time;
	std::vector<bool> edited(n);

	for(const LineEdit &e : edits) {
		size_t at = 0;
		while(at < n && lines[at].number != e.line) at++;
		if(at == n) {
			*why = "line " + std::to_string(e.line) + " holds no command";
			return false;
		}
		if(edited[at]) {
			*why = "line " + std::to_string(e.line) + " is edited twice";
			return false;
		}
		edited[at] = true;
		if(!plan_edit(lines[at], e, limit, &plans[at], why)) return false;
	}

	// Nothing may go past the script's END: it would never run.
	for(size_t e = 0; e < n; e++) {
		if(lines[e].keyword != "END") continue;
		for(size_t i = 0; i < n; i++) {
			if(plans[i].moves && plans[i].time > (long)lines[e].due) {
				*why = name_of(lines[i]) + " would come after the script's END, " + describe(lines[e]);
				return false;
			}
		}
		break;
	}

	// A part may not end at or before it starts.
	for(size_t i = 0; i < n; i++) {
		if(!plans[i].moves || !is_part_line(lines[i])) continue;
		long p = paired_line(lines, i);
		if(p < 0) continue;
		bool start = lines[i].keyword == "START_PART";
		long t = plans[i].time;
		long pt = plans[p].moves ? plans[p].time : (long)lines[p].due;
		if(start ? t >= pt : t <= pt) {
			*why = name_of(lines[i]) + " would come " + (start ? "at or after its END_PART" :
					"at or before its START_PART") + ", " + describe(lines[p]) +
				": the part would end before it starts";
			return false;
		}
	}

	// The lines that keep their time, and when each runs.
	// An END counts as running after every other line of its time, so that
	// nothing moved to that time lands behind it.
	std::vector<size_t> fixed;
	std::vector<double> fixed_due;
	double due = 0;
	for(size_t i = 0; i < n; i++) {
		if(plans[i].moves) continue;
		due = std::max(due, (double)plans[i].time + (lines[i].keyword == "END" ? 0.5 : 0));
		fixed.push_back(i);
		fixed_due.push_back(due);
	}
	// Each moved line lies between two kept lines (its gap); it stays in
	// that gap when its new time fits there, else it goes after the last
	// kept line that runs no later.
	std::vector<size_t> gap(n);
	std::vector<bool> stays(n);
	for(size_t i = 0, before = 0; i < n; i++) {
		if(!plans[i].moves) {
			before++;
			continue;
		}
		double t = (double)plans[i].time;
		size_t lo = std::lower_bound(fixed_due.begin(), fixed_due.end(), t) - fixed_due.begin();
		size_t hi = std::upper_bound(fixed_due.begin(), fixed_due.end(), t) - fixed_due.begin();
		stays[i] = lo <= before && before <= hi;
		gap[i] = stays[i] ? before : hi;
	}
	// Moved lines that stay in their gap keep their places only while they
	// run in order among themselves.
	std::vector<long> latest(fixed.size() + 1, LONG_MIN);
	for(size_t i = 0; i < n; i++) {
		if(!stays[i]) continue;
		if(plans[i].time < latest[gap[i]]) stays[i] = false;
		else latest[gap[i]] = plans[i].time;
	}

	// Where each line that leaves its place goes: after the line before it
	// in its gap (by time, then file order), or after the gap's kept line.
	std::vector<std::pair<size_t, size_t>> phys = physical_lines(text);
	std::vector<std::vector<size_t>> after(phys.size()), before_line(phys.size());
	std::vector<size_t> at_end;
	std::vector<std::vector<size_t>> in_gap(fixed.size() + 1);
	for(size_t i = 0; i < n; i++) {
		if(plans[i].moves) in_gap[gap[i]].push_back(i);
	}
	for(size_t g = 0; g < in_gap.size(); g++) {
		std::vector<size_t> &s = in_gap[g];
		std::stable_sort(s.begin(), s.end(), [&](size_t a, size_t b) { return plans[a].time < plans[b].time; });
		long anchor = g > 0 ? (long)lines[fixed[g - 1]].number - 1 : -1;
		std::vector<size_t> waiting;  // lines before the gap's first staying line
		for(size_t i : s) {
			if(stays[i]) {
				anchor = lines[i].number - 1;
				continue;
			}
			if(anchor >= 0) after[anchor].push_back(i);
			else waiting.push_back(i);
		}
		if(waiting.empty()) continue;
		long first = -1;
		for(size_t i : s) {
			if(stays[i]) {
				first = lines[i].number - 1;
				break;
			}
		}
		if(first < 0 && !fixed.empty()) first = lines[fixed[0]].number - 1;
		for(size_t i : waiting) {
			if(first >= 0) before_line[first].push_back(i);
			else at_end.push_back(i);
		}
	}

	// The new text, and the new number of every line.
	std::vector<long> command_of(phys.size(), -1);
	for(size_t i = 0; i < n; i++) command_of[lines[i].number - 1] = (long)i;
	std::vector<int> new_number(phys.size());
	std::string result;
	int count = 0;
	auto emit = [&](size_t p) {
		std::string line = text.substr(phys[p].first, phys[p].second - phys[p].first);
		long c = command_of[p];
		if(c >= 0) {
			std::vector<Replacement> changes = plans[c].changes;
			std::sort(changes.begin(), changes.end(),
					[](const Replacement &a, const Replacement &b) { return a.pos > b.pos; });
			for(const Replacement &r : changes) line.replace(r.pos - phys[p].first, r.len, r.with);
		}
		if(line.empty() || line.back() != '\n') line += '\n';
		result += line;
		new_number[p] = ++count;
	};
	for(size_t p = 0; p < phys.size(); p++) {
		for(size_t i : before_line[p]) emit(lines[i].number - 1);
		long c = command_of[p];
		if(c < 0 || !plans[c].moves || stays[c]) emit(p);
		for(size_t i : after[p]) emit(lines[i].number - 1);
	}
	for(size_t i : at_end) emit(lines[i].number - 1);
	// A file that did not end its last line keeps it that way.
	if(!text.empty() && text.back() != '\n' && !result.empty()) result.pop_back();

	// A moved start or end still pairs with the same line: it may not pass
	// the rename it belongs before or after.
	std::vector<ScriptLine> moved_lines = read_script_lines(result);
	auto index_of = [&](int number) {
		for(size_t k = 0; k < moved_lines.size(); k++) {
			if(moved_lines[k].number == number) return (long)k;
		}
		return -1L;
	};
	for(size_t i = 0; i < n; i++) {
		if(!plans[i].moves || !is_part_line(lines[i])) continue;
		long p = paired_line(lines, i);
		long now = paired_line(moved_lines, index_of(new_number[lines[i].number - 1]));
		long want = p < 0 ? -1 : index_of(new_number[lines[p].number - 1]);
		if(now != want) {
			*why = name_of(lines[i]) + " would no longer pair with " +
				(p >= 0 ? describe(lines[p]) : "no line") + ": it would pass a RENAME_PART or a restart";
			return false;
		}
	}
	*out = result;
	return true;
}
