/*
 * Gathers how long each marked phase of a frame took and summarises the times as a table. A frame
 * is timed by begin_frame, then one end_phase per mark, then add_frame. add_frame moves the phases
 * kept in current into rows keyed by group and phase name. Rows and groups keep the order of first
 * appearance, which is the order of the table.
 */
#include "phase_times.h"

#include <stdio.h>

#include <algorithm>
#include <numeric>

#include "frame_report.h"

void PhaseTimes::begin_frame(double now)
{
	current.clear();
	last = now;
}

// Moving last to now makes consecutive phases share their boundary. A begin at 100 followed by
// marks at 103 and 110 gives 3 ms and 7 ms.
void PhaseTimes::end_phase(const char *phase, double now)
{
	current.push_back({phase, now - last});
	last = now;
}

void PhaseTimes::add(const std::string &group, const std::string &phase, double msec)
{
	auto row = std::find_if(rows.begin(), rows.end(), [&](const Row &r) {
		return r.group == group && r.phase == phase;
	});
	// An unseen group and phase pair gets a new row at the end, so each row holds at least one
	// time.
	if(row == rows.end()) {
		rows.push_back({group, phase, {}});
		row = rows.end() - 1;
	}
	row->msec.push_back((float)msec);
}

void PhaseTimes::add_frame(const std::string &group)
{
	if(std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
	// A phase that comes twice in a frame (an effect scheduled twice)
	// counts once, with both times.
	double total = 0.0;
	for(size_t i = 0; i < current.size(); i++) {
		total += current[i].msec;
		bool seen = false;
		// For A 2, B 3, A 1 the rows get A 3 and B 3, and "(all)" gets 6.
		for(size_t j = 0; j < i; j++) seen = seen || current[j].name == current[i].name;
		if(seen) continue;
		double msec = 0.0;
		for(const Phase &p : current) {
			if(p.name == current[i].name) msec += p.msec;
		}
		add(group, current[i].name, msec);
	}
	add(group, "(all)", total);
	current.clear();
}

std::string PhaseTimes::table(const std::string &title) const
{
	std::string out = title + "\n";
	char line[256];
	snprintf(line, sizeof line, "%-14s %-18s %7s %10s %10s %10s\n",
			"stretch", "phase", "frames", "median ms", "p95 ms", "mean ms");
	out += line;
	for(const std::string &group : groups) {
		for(const Row &r : rows) {
			if(r.group != group) continue;
			// The copy goes to percentile by pointer, which leaves the const row as it is. Rows
			// are never empty, so the mean never divides by zero.
			std::vector<float> v = r.msec;
			double mean = std::accumulate(v.begin(), v.end(), 0.0) / v.size();
			double median = percentile(&v, 0.5), p95 = percentile(&v, 0.95);
			snprintf(line, sizeof line, "%-14s %-18s %7zu %10.2f %10.2f %10.2f\n",
					group.c_str(), r.phase.c_str(), r.msec.size(), median, p95, mean);
			out += line;
		}
	}
	return out;
}

bool PhaseTimes::write_table(const char *fname, const std::string &title) const
{
	return write_report_text(fname, table(title));
}
