// What the timeline's drags do to the script's text: the lines a gesture
// moves get their new times in their own units and go to where they now
// run, everything else keeps its bytes; refusals name their reason. Then
// every kind of gesture on the shipped script, checked against the lanes
// it was meant to give and undone to the original bytes.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/whole_file.h"
#include "director/edit_history.h"
#include "director/script_gestures.h"
#include "director/show_timeline.h"

namespace {

// Line numbers in the trailing comments are the 1-based ones the gestures name. The fixture mixes
// times in seconds ("3s", "30s"), leading blanks, a blank line, a comment and one CR-LF line, so
// the expected outputs show which bytes a gesture may touch.
const std::string show =
	"# the show\n"                                // 1
	"0 START_PART intro\n"                        // 2
	"0 FX overlay 0 15360 data/img/bg.png\n"      // 3
	"0 FX fade 0 3s <0,0,0,1> 0 <0,0,0,0>\n"      // 4
	"15160 FX flash 15360 400\n"                  // 5
	"\n"                                          // 6
	"# --- build ---\n"                           // 7
	"15360 END_PART intro\n"                      // 8
	"15360 START_PART tunnel\n"                   // 9
	"20000 RENAME_PART tunnel tube\n"             // 10
	"22940 FX flash 23040 200\n"                  // 11
	"28800 START_PART box\n"                      // 12
	"28800 SET_CLEAR box true\n"                  // 13
	"29760 END_PART tube\n"                       // 14
	"  30s END_PART box\r\n"                      // 15
	"31000 START_PART cyl\n"                      // 16
	"36380 FX flash 36480 200\n"                  // 17
	"40s END\n";                                  // 18

// The fixture with each (from, to) replaced in turn: a line taken out
// and put in elsewhere is a pair that removes it and one that adds it.
std::string changed(std::vector<std::pair<std::string, std::string>> subs)
{
	// Each pair replaces only the first match, in order, in the text that earlier pairs already
	// changed. So a removal followed by an insertion after another line moves that line, as the
	// first case does with END_PART tube.
	std::string s = show;
	for(const auto &p : subs) {
		size_t at = s.find(p.first);
		// A missing pattern fails the test but still applies the remaining pairs.
		if(at == std::string::npos) ADD_FAILURE() << "no " << p.first;
		else s.replace(at, p.first.size(), p.second);
	}
	return s;
}

ScriptGesture gesture(GestureKind kind, int line, double from = 0)
{
	ScriptGesture g;
	g.kind = kind;
	g.line = line;
	g.from_ms = from;
	return g;
}

TimeLimit music_end(long ms)
{
	TimeLimit l;
	l.ms = ms;
	return l;
}

// Worked examples from the cases: a flash at 22940 peaking at 23040 keeps its 100 ms lead when its
// peak goes to 24960, so it starts at 24860. A fade starting at 0 for 3s whose start goes to 1000
// keeps its end at 3000 and becomes 2s. Dragging a 200-wide flash's end from 36580 to 36640 about
// its peak at 36480 gives a half-width of 160, so width 320 and start 36320.
TEST(ScriptGestures, EachGestureRewritesItsLinesAndMovesThemToWhereTheyRun)
{
	const struct {
		const char *name;
		ScriptGesture g;
		long to;
		std::string want;
	} cases[] = {
		{"an end past its neighbours", gesture(GESTURE_PART_END, 14), 36480,
			changed({{"29760 END_PART tube\n", ""},
				{"36380 FX flash 36480 200\n", "36380 FX flash 36480 200\n36480 END_PART tube\n"}})},
		{"a start back past its neighbours", gesture(GESTURE_PART_END, 16), 24960,
			changed({{"31000 START_PART cyl\n", ""},
				{"22940 FX flash 23040 200\n", "22940 FX flash 23040 200\n24960 START_PART cyl\n"}})},
		{"a roll of the cut with its flash and overlay", gesture(GESTURE_ROLL, 0, 15360), 17280,
			changed({{"0 15360 data", "0 17280 data"}, {"15160 FX flash 15360", "17080 FX flash 17280"},
				{"15360 END_PART", "17280 END_PART"}, {"15360 START_PART", "17280 START_PART"}})},
		{"Ctrl on the cut: one end", gesture(GESTURE_PART_END, 9), 17280,
			changed({{"15360 START_PART tunnel", "17280 START_PART tunnel"}})},
		{"a whole part", gesture(GESTURE_PART_SPAN, 12), 32640,
			changed({{"28800 START_PART box\n28800 SET_CLEAR box true\n", ""}, {"  30s END_PART box\r\n", ""},
				{"31000 START_PART cyl\n", "31000 START_PART cyl\n32640 START_PART box\n"
					"32640 SET_CLEAR box true\n  33840 END_PART box\r\n"}})},
		{"a flash keeps its lead", gesture(GESTURE_EFFECT, 11), 24960,
			changed({{"22940 FX flash 23040", "24860 FX flash 24960"}})},
		{"an overlay's end", gesture(GESTURE_EFFECT_END, 3), 13440,
			changed({{"0 FX overlay 0 15360", "0 FX overlay 0 13440"}})},
		{"a fade's start, its end kept", gesture(GESTURE_EFFECT_START, 4), 1000,
			changed({{"0 FX fade 0 3s", "1000 FX fade 1000 2s"}})},
		{"a flash's width, about its peak", gesture(GESTURE_EFFECT_END, 17), 36640,
			changed({{"36380 FX flash 36480 200", "36320 FX flash 36480 320"}})},
		{"seconds kept where whole", gesture(GESTURE_PART_END, 15), 32000,
			changed({{"  30s END_PART box\r\n", ""},
				{"31000 START_PART cyl\n", "31000 START_PART cyl\n  32s END_PART box\r\n"}})},
		{"seconds become milliseconds", gesture(GESTURE_PART_END, 15), 30480,
			changed({{"  30s END_PART", "  30480 END_PART"}})},
	};
	// SCOPED_TRACE tags any failure with the case name, since all cases share one loop.
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		std::string out, why;
		// The 60000 limit is far enough past the fixture's END at 40s that no case here hits it.
		ASSERT_TRUE(apply_gesture(show, c.g, c.to, music_end(60000), &out, &why)) << why;
		EXPECT_EQ(out, c.want);
	}
}

TEST(ScriptGestures, RefusalsNameTheirReasonAndLeaveTheTextAlone)
{
	const struct {
		ScriptGesture g;
		long to;
		const char *why;
	} cases[] = {
		{gesture(GESTURE_PART_END, 8), 0, "the part would end before it starts"},
		{gesture(GESTURE_PART_END, 2), -480, "a time below 0"},
		{gesture(GESTURE_PART_END, 16), 60480, "past the music's end (1:00.000)"},
		{gesture(GESTURE_PART_SPAN, 12), 59000, "END_PART box would come past the music's end"},
		{gesture(GESTURE_PART_SPAN, 12), 39000, "END_PART box would come after the script's END, line 18"},
		{gesture(GESTURE_EFFECT_END, 3), 0, "would end at or before it begins"},
		{gesture(GESTURE_EFFECT, 5), 100, "FX flash would come at a time below 0"},
		{gesture(GESTURE_ROLL, 0, 20000), 21000, "there is no cut there"},
		{gesture(GESTURE_PART_END, 14), 18000, "would no longer pair with line 9"},
		{gesture(GESTURE_PART_END, 10), 21000, "line 10 is not a part's start or end"},
		{gesture(GESTURE_PART_END, 6), 1000, "line 6 holds no command"},
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "line " << c.g.line << " to " << c.to);
		// Seeded so a refusal that still wrote to out would show up.
		std::string out = "untouched", why;
		EXPECT_FALSE(apply_gesture(show, c.g, c.to, music_end(60000), &out, &why));
		// Only a substring is required, so the reason may carry more words around it.
		EXPECT_NE(why.find(c.why), std::string::npos) << why;
		EXPECT_EQ(out, "untouched");
	}
}

// The shipped script, every kind of gesture: the lanes read back from the
// new text are the ones meant, and undo gives back the original bytes.
std::string shipped_script()
{
	std::string text;
	// On a failed read this returns an empty string; the caller asserts it is non-empty.
	EXPECT_TRUE(read_file_whole(TEST_SOURCE_DIR "/../show/demoscript", &text));
	return text;
}

// Tuple comparison is exact on the doubles, so expected times must match to the millisecond.
typedef std::vector<std::tuple<std::string, double, double>> Spans;  // lane, start, end

// Keeps lane order and span order as the timeline gives them; the comparison in the test depends
// on that order.
Spans spans_of(const ShowTimeline &tl)
{
	Spans out;
	for(const PartLane &lane : tl.lanes) {
		for(const PartSpan &s : lane.spans) out.emplace_back(lane.name, s.start_ms, s.end_ms);
	}
	return out;
}

// Sorted because moving an effect can change where it falls among the others.
Spans effects_of(const ShowTimeline &tl)
{
	Spans out;
	for(const EffectMark &m : tl.effects) out.emplace_back(m.label, m.start_ms, m.end_ms);
	std::sort(out.begin(), out.end());
	return out;
}

// Replaces the one entry (name, start, end) of list with its new times.
void expect_moved(Spans *list, const std::string &name, double start, double end, double to_start,
		double to_end)
{
	// The ASSERT returns from this helper only; the test goes on with the list unchanged.
	auto it = std::find(list->begin(), list->end(), std::make_tuple(name, start, end));
	ASSERT_NE(it, list->end()) << name << " " << start;
	*it = std::make_tuple(name, to_start, to_end);
}

// Searching for the line wrapped in newlines matches a whole line, not a prefix of a longer one.
// It therefore cannot find the script's first line.
int line_of(const std::string &text, const std::string &line)
{
	size_t at = text.find("\n" + line + "\n");
	EXPECT_NE(at, std::string::npos) << line;
	// at points at the newline before the match; counting newlines up to and including it, plus
	// one, gives the 1-based number. For "a\nb\nX\n" and "X", at is 3, the count is 2, and the
	// result is 3.
	return (int)std::count(text.begin(), text.begin() + at + 1, '\n') + 1;
}

TEST(ScriptGestures, EveryKindOfGestureOnTheShippedScriptGivesTheLanesMeant)
{
	const std::string original = shipped_script();
	ASSERT_FALSE(original.empty());
	const ShowTimeline before = build_show_timeline(original);
	// The limit for the shipped script, well beyond every time the cases produce.
	const TimeLimit limit = music_end(187200);

	struct Case {
		const char *name;
		ScriptGesture g;
		long to;
		// Each tuple holds name, old start, old end, new start and new end. spans and effects list
		// only what the gesture should change.
		std::vector<std::tuple<std::string, double, double, double, double>> spans, effects;
	};
	// Example: moving the first box's span from 28800 to 26880 shifts it by -1920, so its end goes
	// from 46080 to 44160. Its SET_CLEAR at 28800 shows as a zero-width "clear" effect and moves
	// with it.
	const Case cases[] = {
		{"roll the build's cut a bar later", gesture(GESTURE_ROLL, 0, 15360), 17280,
			{{"intro", 0, 15360, 0, 17280}, {"tunnel", 15360, 29760, 17280, 29760}},
			{{"flash", 15160, 15560, 17080, 17480}, {"overlay", 0, 15360, 0, 17280}}},
		{"the tunnel's end two beats on", gesture(GESTURE_PART_END,
			line_of(original, "29760 END_PART tunnel")), 30720,
			{{"tunnel", 15360, 29760, 15360, 30720}}, {}},
		{"the first box a bar earlier", gesture(GESTURE_PART_SPAN,
			line_of(original, "28800 START_PART box")), 26880,
			{{"box", 28800, 46080, 26880, 44160}}, {{"clear", 28800, 28800, 26880, 26880}}},
		{"a flash moved", gesture(GESTURE_EFFECT, line_of(original, "22940 FX flash 23040 200 <0.4,0.7,1>")),
			24000, {}, {{"flash", 22940, 23140, 23900, 24100}}},
		{"an overlay moved", gesture(GESTURE_EFFECT, line_of(original, "76800 FX overlay 76800 9600 "
			"data/img/dcurve_bg.png")), 78720, {}, {{"overlay", 76800, 86400, 78720, 88320}}},
		{"an overlay's end", gesture(GESTURE_EFFECT_END, line_of(original, "61440 FX overlay 61440 15360 t1 "
			"sdr/glow_ovl_p.glsl")), 74880, {}, {{"overlay", 61440, 76800, 61440, 74880}}},
		{"a fade's start", gesture(GESTURE_EFFECT_START, line_of(original,
			"153600 FX fade 153600 3840 <1,1,1,1> 0 <1,1,1,0>")), 155520, {},
			{{"fade", 153600, 157440, 155520, 157440}}},
	};
	char dir[] = "/tmp/script_gestures_testXXXXXX";
	ASSERT_TRUE(mkdtemp(dir));
	const std::string path = std::string(dir) + "/demoscript";
	// Every case starts from the original bytes on disk, so cases do not build on each other.
	for(const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::string why, text;
		ASSERT_TRUE(write_file_whole(path, original, &why)) << why;
		ASSERT_TRUE(apply_gesture(original, c.g, c.to, limit, &text, &why)) << why;
		ASSERT_TRUE(write_file_whole(path, text, &why)) << why;
		EditHistory history;
		history.push({original, text, c.name});

		// The expected state is the old timeline with only the listed entries changed. Any other
		// span or effect that moved makes the comparison fail.
		Spans spans = spans_of(before), effects = effects_of(before);
		for(const auto &s : c.spans) {
			expect_moved(&spans, std::get<0>(s), std::get<1>(s), std::get<2>(s), std::get<3>(s), std::get<4>(s));
		}
		for(const auto &e : c.effects) {
			expect_moved(&effects, std::get<0>(e), std::get<1>(e), std::get<2>(e), std::get<3>(e), std::get<4>(e));
		}
		// Re-sorted because the replaced entries may now sort elsewhere.
		std::sort(effects.begin(), effects.end());
		std::string written;
		ASSERT_TRUE(read_file_whole(path, &written));
		ShowTimeline after = build_show_timeline(written);
		EXPECT_EQ(spans_of(after), spans);
		EXPECT_EQ(effects_of(after), effects);
		// No gesture here touches END, so the show's end must stay put.
		EXPECT_EQ(after.end_ms, before.end_ms);

		const ScriptChange *undo = history.next_undo();
		// The undo entry must hold exactly what was written, or restoring its before side would
		// not be a true undo.
		ASSERT_TRUE(undo && undo->after == written);
		ASSERT_TRUE(write_file_whole(path, undo->before, &why)) << why;
		ASSERT_TRUE(read_file_whole(path, &written));
		EXPECT_EQ(written, original);
	}
	unlink(path.c_str());
	rmdir(dir);
}

// Rolling the cut at 15360 to 17280 must change the overlay's end, the flash's start and peak, and
// the intro's end and the tunnel's start. Every other byte of the shipped script must stay the
// same.
TEST(ScriptGestures, TheIssuesRollChangesFourNumbersOnly)
{
	const std::string original = shipped_script();
	std::string text, why;
	ASSERT_TRUE(apply_gesture(original, gesture(GESTURE_ROLL, 0, 15360), 17280, music_end(187200), &text,
			&why)) << why;
	std::string want = original;
	for(auto p : std::vector<std::pair<std::string, std::string>>{
			{"0 FX overlay 0 15360", "0 FX overlay 0 17280"}, {"15160 FX flash 15360 400", "17080 FX flash 17280 400"},
			{"15360 END_PART intro", "17280 END_PART intro"}, {"15360 START_PART tunnel", "17280 START_PART tunnel"}}) {
		// Replaces the first match only; each of these strings is expected to occur in the shipped
		// script.
		want.replace(want.find(p.first), p.first.size(), p.second);
	}
	EXPECT_EQ(text, want);
}

}  // namespace
