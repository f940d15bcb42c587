// The program end to end on small scripts of its own: it shows the loading
// picture, runs the script's effects and ends with status 0 at END; without
// a script it keeps the loading picture until the viewer quits.
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "child_process.h"
#include "program_log.h"
#include "show_copy.h"
#include "x_display_hold.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const bool display_held = hold_x_display();
// Set before any program starts, so that its log is the one read here.
const std::string &log_fname = program_log();

TEST(ShowRun, EffectsRunAndTheScriptEndsTheProgram)
{
	ShowCopy show;
	show.write_script(
			"; effects only, then the end\n"
			"0 FX fade 0 400 <0,0,0,1> 0 <0,0,0,0>\n"
			"100 FX flash 100 200\n"
			"200 FX neg 200 300\n"
			"300 FX flash 300 200 <1,0,0>\n"
			"700 END\n");
	std::string out, err;
	int status = run_program(VENDRA_EXE, {"-m"}, show.path(), &out, &err);
	EXPECT_EQ(status, 0) << err;
	std::string log = read_text_file(log_fname);
	// The loading picture and every effect were read without a complaint.
	EXPECT_THAT(log, Not(HasSubstr("E: "))) << log;
	EXPECT_THAT(log, HasSubstr("I: 3d engine shutting down..."));
}

TEST(ShowRun, WithoutAScriptTheLoadingPictureStaysUntilInterrupted)
{
	ShowCopy show;
	show.write_script(0);
	ChildProcess child(VENDRA_EXE, {"-m"}, show.path());
	// The frame-rate line shows that frames go on after the script failed to open.
	ASSERT_TRUE(child.wait_for_stderr("fps: "));
	child.send_signal(SIGINT);
	EXPECT_EQ(child.wait(), 1);
	std::string log = read_text_file(log_fname);
	EXPECT_THAT(log, HasSubstr("demoscript"));
	EXPECT_THAT(log, HasSubstr("caught interrupt signal (SIGINT)"));
}

}  // namespace
