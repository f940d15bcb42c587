/*
 * Runs a part's construction in a gtest death-test child, inside a copy of the show that lacks one
 * file. It expects exit code 1 and the case's message on standard error.
 */
#include "missing_content.h"

#include <stdio.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/log.h"
#include "quelmar/gfx_context.h"
#include "show_without.h"

void enter_show_dir(const std::string &dir)
{
	if(chdir(dir.c_str()) == -1) exit(100);
	set_log_filename((dir + "/quelmar.log").c_str());
	if(!create_graphics_context(512, 384, false)) exit(101);
	fflush(stdout);
	dup2(STDERR_FILENO, STDOUT_FILENO);
}

void expect_missing_content_exit(const MissingCase &c, const char *owner)
{
	// The threadsafe style re-executes the test binary for the child instead of forking the
	// current state.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	ShowWithout show(owner, c.file);
	if(c.replace) c.replace(show.path());
	EXPECT_EXIT(c.build(show.path()), ::testing::ExitedWithCode(1), c.message);
}
