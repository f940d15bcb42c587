// The script as the timeline sees it, and its file replaced whole with
// edits undone and redone in order. What the timeline's gestures do to the
// text is in script_gestures_test.cc.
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
		LineEdit e;
		e.line = 8;
		e.time = 21000 + i * 100;
		ASSERT_TRUE(edit_script_lines(text, {e}, TimeLimit(), &moved, &why)) << why;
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
