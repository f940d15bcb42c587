/*
 * Turns script text into lanes of part spans, effect marks and cut times for the timeline. One
 * pass over the lines in file order, stopping at END, follows each running part by its current
 * name in running and each lane by its current name in lane_of. Spans still open at the end are
 * closed at the script's end. A second pass over every pair of spans then finds the cuts.
 */
#include "director/show_timeline.h"

#include <stdlib.h>

#include <algorithm>
#include <map>

#include "dsys/script.h"

namespace {

// Indices into tl.lanes and that lane's spans; pushing onto those vectors can move their elements.
struct Running {
	size_t lane;
	size_t span;
};

}  // namespace

ShowTimeline build_show_timeline(const std::string &script_text)
{
	ShowTimeline tl;
	tl.lines = read_script_lines(script_text);
	tl.end_ms = script_lines_end(tl.lines);

	std::map<std::string, size_t> lane_of;   // a part's name now -> its lane
	std::map<std::string, Running> running;  // by the name it runs under
	for(const ScriptLine &l : tl.lines) {
		if(l.keyword == "END") break;
		// Uses due, not the written time, so each line is placed where it actually runs.
		double t = l.due;
		const std::string name = l.args.empty() ? "" : l.args[0];
		if(l.keyword == "START_PART" && !name.empty()) {
			if(running.count(name)) continue;  // already runs: a restart, same span
			// A name that ended and starts again reuses its lane and gets a new span there.
			if(!lane_of.count(name)) {
				lane_of[name] = tl.lanes.size();
				tl.lanes.push_back(PartLane());
				tl.lanes.back().name = name;
			}
			PartLane &lane = tl.lanes[lane_of[name]];
			PartSpan span;
			span.start_ms = t;
			span.end_ms = -1;
			span.start_line = l.number;
			span.label = name;
			lane.spans.push_back(span);
			running[name] = {lane_of[name], lane.spans.size() - 1};
		} else if(l.keyword == "END_PART" && running.count(name)) {
			Running r = running[name];
			PartSpan &span = tl.lanes[r.lane].spans[r.span];
			span.end_ms = t;
			span.end_line = l.number;
			running.erase(name);
		} else if(l.keyword == "RENAME_PART" && l.args.size() >= 2 && lane_of.count(name)) {
			const std::string &to = l.args[1];
			// The lane moves to the new name, so a later START_PART of the old name opens a new
			// lane.
			lane_of[to] = lane_of[name];
			lane_of.erase(name);
			if(running.count(name)) {
				Running r = running[name];
				tl.lanes[r.lane].spans[r.span].label += " > " + to;
				running.erase(name);
				running[to] = r;
			}
		} else if(l.keyword == "FX" && !name.empty()) {
			EffectMark m;
			m.label = name;
			m.line = l.number;
			// Without a usable start and duration, the effect becomes a tick at the line's due
			// time.
			long start = l.args.size() > 1 ? str_to_time(l.args[1].c_str()) : -1;
			long dur = l.args.size() > 2 ? str_to_time(l.args[2].c_str()) : -1;
			if(start < 0 || dur < 0) {
				m.start_ms = m.end_ms = t;
			} else if(name == "flash") {
				// A flash's time is its peak, in the middle of its width.
				m.start_ms = start - dur / 2.0;
				m.end_ms = start + dur / 2.0;
			} else {
				m.start_ms = start;
				m.end_ms = start + dur;
			}
			tl.effects.push_back(m);
		} else if(l.keyword == "SET_RTARGET" || l.keyword == "SET_CLEAR") {
			EffectMark m;
			m.start_ms = m.end_ms = t;
			m.label = l.keyword == "SET_RTARGET" ? "target" : "clear";
			m.small = true;
			m.line = l.number;
			tl.effects.push_back(m);
		}
	}
	for(PartLane &lane : tl.lanes) {
		for(PartSpan &s : lane.spans) {
			// Spans never ended run to the script's end and keep end_line 0.
			if(s.end_ms < 0) s.end_ms = tl.end_ms;
		}
	}
	// A start is a cut when another part ends there or runs across it.
	for(size_t a = 0; a < tl.lanes.size(); a++) {
		for(const PartSpan &s : tl.lanes[a].spans) {
			bool cut = false;
			for(size_t b = 0; b < tl.lanes.size() && !cut; b++) {
				for(const PartSpan &o : tl.lanes[b].spans) {
					if(&o == &s) continue;
					// end_line is checked so that a span closed only by the script's end does not
					// make a cut. Example: A ends by END_PART at 5000 and B starts at 5000, so
					// 5000 is a cut.
					if((o.end_ms == s.start_ms && o.end_line) || (o.start_ms < s.start_ms && s.start_ms < o.end_ms)) {
						cut = true;
						break;
					}
				}
			}
			// is_cut keeps each time only once; both times come from whole-millisecond due values,
			// so exact comparison holds.
			if(cut && !is_cut(tl, s.start_ms)) tl.cuts.push_back(s.start_ms);
		}
	}
	// Cuts are found in lane order, so they are sorted by time here.
	std::sort(tl.cuts.begin(), tl.cuts.end());
	return tl;
}

bool is_cut(const ShowTimeline &tl, double t)
{
	return std::find(tl.cuts.begin(), tl.cuts.end(), t) != tl.cuts.end();
}
