// Moving a part's start or end in the script's text: only that line's
// time changes, in its own unit, or the move is refused with the reason;
// the file is replaced whole; edits are undone and redone in order.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "common/whole_file.h"
#include "director/edit_history.h"
#include "director/script_edit.h"
#include "director/script_lines.h"
#include "director/show_timeline.h"

namespace {

// Comments, odd spacing, a time in seconds, a rename and CR-LF lines: all
// of it must survive a move byte for byte.
const std::string script =
	"# the show\n"
	"0 START_PART intro   \n"
	"\n"
	"  15s\tEND_PART intro\r\n"
	"15360 START_PART tunnel\n"
	"20000 RENAME_PART tunnel tube\n"
	"# -- the box --\n"
	"29760 END_PART tube\n"
	"29760 FX flash 30000 400\n"
	"30000 START_PART box\n"
	"31000 SET_CLEAR box true\n"
	"1 2 END_PART box\n"
	"3600s END\n";

std::string with(const std::string &from, const std::string &to)
{
	std::string s = script;
	size_t at = s.find(from);
	s.replace(at, from.size(), to);
	return s;
}

TEST(ScriptEdit, OnlyTheLinesTimeChangesInItsOwnUnit)
{
	const struct {
		int line;
		long to;
		std::string want;
	} cases[] = {
		{8, 25000, with("29760 END_PART tube", "25000 END_PART tube")},
		{4, 14400, with("  15s\tEND_PART", "  14s\tEND_PART")},   // nearest whole second
		{4, 15360, with("  15s\tEND_PART", "  15s\tEND_PART")},   // 15.36 s is 15 s
		{2, 0, script},
		{10, 29760, with("30000 START_PART box", "29760 START_PART box")},
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "line " << c.line << " to " << c.to);
		std::string out, why;
		ASSERT_TRUE(move_line_time(script, c.line, c.to, &out, &why)) << why;
		EXPECT_EQ(out, c.want);
	}
}

TEST(ScriptEdit, MovesThatWouldBreakTheScriptAreRefusedWithTheReason)
{
	const struct {
		int line;
		long to;
		const char *why;
	} cases[] = {
		{4, -1000, "a time below 0"},
		{4, 0, "END_PART intro would come at or before its START_PART, line 2"},
		{8, 15000, "END_PART tube would come at or before its START_PART, line 5"},  // through the rename
		{5, 31000, "START_PART tunnel would come at or after its END_PART, line 8"},
		{4, 16000, "would come after line 5 (START_PART tunnel at 0:15.360)"},
		{10, 20000, "would come before line 9 (FX flash 30000 400 at 0:29.760)"},
		{6, 21000, "line 6 is not a part's start or end"},
		{3, 1000, "line 3 holds no command"},
		{12, 40000, "not a plain number"},
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "line " << c.line << " to " << c.to);
		std::string out = "untouched", why;
		EXPECT_FALSE(move_line_time(script, c.line, c.to, &out, &why));
		EXPECT_NE(why.find(c.why), std::string::npos) << why;
		EXPECT_EQ(out, "untouched");
	}
}

TEST(ScriptEdit, TheTimelineSeesLanesSpansAndEffects)
{
	ShowTimeline tl = build_show_timeline(script);
	EXPECT_EQ(tl.end_ms, 3600000);
	ASSERT_EQ(tl.lanes.size(), 3u);
	EXPECT_EQ(tl.lanes[0].name, "intro");
	EXPECT_EQ(tl.lanes[1].name, "tunnel");
	ASSERT_EQ(tl.lanes[1].spans.size(), 1u);
	const PartSpan &tunnel = tl.lanes[1].spans[0];
	EXPECT_EQ(tunnel.start_ms, 15360);
	EXPECT_EQ(tunnel.end_ms, 29760);
	EXPECT_EQ(tunnel.start_line, 5);
	EXPECT_EQ(tunnel.end_line, 8);
	EXPECT_EQ(tunnel.label, "tunnel > tube");
	EXPECT_EQ(tl.lanes[0].spans[0].end_ms, 15000);
	ASSERT_EQ(tl.effects.size(), 2u);
	EXPECT_EQ(tl.effects[0].label, "flash");
	EXPECT_EQ(tl.effects[0].start_ms, 29800);  // the peak in the middle
	EXPECT_EQ(tl.effects[0].end_ms, 30200);
	EXPECT_TRUE(tl.effects[1].small);
}

TEST(ScriptEdit, TheFileIsReplacedWholeAndUndoRestoresItByteForByte)
{
	char dir[] = "/tmp/script_edit_testXXXXXX";
	ASSERT_TRUE(mkdtemp(dir));
	std::string path = std::string(dir) + "/demoscript";
	std::string why;
	ASSERT_TRUE(write_file_whole(path, script, &why)) << why;
	chmod(path.c_str(), 0640);

	EditHistory history;
	std::string text = script;
	for(int i = 0; i < 25; i++) {
		std::string moved;
		ASSERT_TRUE(move_line_time(text, 8, 21000 + i * 100, &moved, &why)) << why;
		ASSERT_TRUE(write_file_whole(path, moved, &why)) << why;
		history.push({text, moved, "END_PART tube"});
		text = moved;
	}
	struct stat st;
	ASSERT_EQ(stat(path.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0640u) << "the file keeps its permissions";
	EXPECT_EQ(access((std::string(dir) + "/.demoscript.saving").c_str(), F_OK), -1) << "no temporary left";

	// Twenty-five edits back, one by one, to the original bytes; and two on.
	while(const ScriptChange *c = history.next_undo()) {
		std::string now;
		ASSERT_TRUE(read_file_whole(path, &now));
		ASSERT_EQ(now, c->after);
		ASSERT_TRUE(write_file_whole(path, c->before, &why));
		history.undone();
	}
	std::string back;
	ASSERT_TRUE(read_file_whole(path, &back));
	EXPECT_EQ(back, script);
	for(int i = 0; i < 2; i++) {
		const ScriptChange *c = history.next_redo();
		ASSERT_TRUE(c);
		ASSERT_TRUE(write_file_whole(path, c->after, &why));
		history.redone();
	}
	ASSERT_TRUE(read_file_whole(path, &back));
	EXPECT_NE(back.find("21100 END_PART tube"), std::string::npos);
	// A new edit forgets what could be redone.
	history.push({back, back, "again"});
	EXPECT_EQ(history.next_redo(), nullptr);

	// A script behind a link is written where the link points.
	std::string link = std::string(dir) + "/linked";
	ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
	ASSERT_TRUE(write_file_whole(link, "0 START_PART x\n", &why));
	struct stat lst;
	ASSERT_EQ(lstat(link.c_str(), &lst), 0);
	EXPECT_TRUE(S_ISLNK(lst.st_mode));
	ASSERT_TRUE(read_file_whole(path, &back));
	EXPECT_EQ(back, "0 START_PART x\n");

	EXPECT_FALSE(write_file_whole("/nonexistent/dir/demoscript", script, &why));
	EXPECT_NE(why.find("/nonexistent/dir/.demoscript.saving: cannot be written"), std::string::npos) << why;

	unlink(link.c_str());
	unlink(path.c_str());
	rmdir(dir);
}

}  // namespace
