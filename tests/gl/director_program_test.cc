// The program in director mode, typed at as a show maker would: it starts
// where -t says, shows the time in its title, pauses and resumes on Space,
// jumps a bar, loops between two marks, and takes up an edited script
// without a restart.
#include <stdio.h>

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "child_process.h"
#include "show_copy.h"
#include "x_display_hold.h"
#include "x_keys.h"

namespace {

using ::testing::HasSubstr;

void write_file(const std::string &path, const std::string &text)
{
	FILE *fp = fopen(path.c_str(), "w");
	ASSERT_TRUE(fp) << path;
	fputs(text.c_str(), fp);
	fclose(fp);
}

TEST(DirectorProgram, KeysAndAnEditedScriptWorkWhileTheShowRuns)
{
	ASSERT_TRUE(hold_x_display());
	ShowCopy show;
	show.write_config("resolution = 160x120\nbpp = dontcare\nzbuffer = 24\n");
	show.write_script("0 START_PART intro\n3600s END\n");

	XConnection x;
	ASSERT_TRUE(x.get());
	ChildProcess vendra(VENDRA_EXE, {"-m", "-d", "-t", "1:00"}, show.path(), {}, true);
	ASSERT_TRUE(vendra.wait_for_stderr("director: watching")) << vendra.stderr_text();
	// The title, also written on the console, starts with the show's time,
	// a minute in.
	ASSERT_TRUE(vendra.wait_for_stderr("  tune ")) << vendra.stderr_text();
	Window win = find_window(x.get(), DefaultRootWindow(x.get()), "1:0", true);
	ASSERT_NE(win, 0u) << vendra.stderr_text();

	send_key(x.get(), win, XK_space);
	ASSERT_TRUE(vendra.wait_for_stderr("director: paused at 1:0")) << vendra.stderr_text();
	send_key(x.get(), win, XK_Right);
	send_key(x.get(), win, XK_space);
	ASSERT_TRUE(vendra.wait_for_stderr("director: playing at 1:0")) << vendra.stderr_text();
	send_key(x.get(), win, XK_l);
	ASSERT_TRUE(vendra.wait_for_stderr("director: loop marked at")) << vendra.stderr_text();
	send_key(x.get(), win, XK_l);
	ASSERT_TRUE(vendra.wait_for_stderr("director: looping")) << vendra.stderr_text();

	write_file(show.path() + "/demoscript", "0 START_PART intro\n10 START_PART nosuch\n3600s END\n");
	ASSERT_TRUE(vendra.wait_for_stderr("demoscript: line 2: START_PART: no part named nosuch; "
			"the previous script runs on")) << vendra.stderr_text();
	write_file(show.path() + "/demoscript", "0 START_PART tunnel\n3600s END\n");
	ASSERT_TRUE(vendra.wait_for_stderr("demoscript reloaded")) << vendra.stderr_text();

	send_key(x.get(), win, XK_q);
	EXPECT_EQ(vendra.wait(), 0) << vendra.stderr_text();
	EXPECT_THAT(vendra.stderr_text(), ::testing::Not(HasSubstr("E: error in demoscript")));
}

}  // namespace
