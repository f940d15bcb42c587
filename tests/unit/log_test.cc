#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/log.h"
#include "log_capture.h"

namespace {

std::string read_file(const std::string &fname)
{
	std::ifstream in(fname);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

TEST(Log, PrefixesAndFileOutput)
{
	LogCapture cap;
	std::string fname = std::string(TEST_BINARY_DIR) + "/log_test.log";
	remove(fname.c_str());
	set_log_filename(fname.c_str());

	info("value %d", 42);
	warning("careful");
	error("broken %s", "thing");

	EXPECT_EQ(read_file(fname), "I: value 42\nW: careful\nE: broken thing\n");
	ASSERT_EQ(cap.messages().size(), 3u);
	EXPECT_EQ(cap.messages()[0], "I: value 42");
	set_log_filename("");
}

TEST(Log, ThresholdsAreSeparate)
{
	LogCapture cap;
	std::string fname = std::string(TEST_BINARY_DIR) + "/log_test_thr.log";
	remove(fname.c_str());
	set_log_filename(fname.c_str());

	// Console verbosity 2 silences info on the console; the file still gets it.
	set_verbosity(2);
	testing::internal::CaptureStdout();
	info("quiet on console");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	EXPECT_EQ(read_file(fname), "I: quiet on console\n");

	// Log verbosity 1 keeps only errors in the file.
	set_log_verbosity(1);
	warning("not in file");
	error("in file");
	EXPECT_EQ(read_file(fname), "I: quiet on console\nE: in file\n");
	set_log_verbosity(4);
	set_log_filename("");
}

TEST(Log, UnwritableLogFileWarnsOnConsoleOnly)
{
	LogCapture cap;
	set_log_filename("/nonexistent-dir/quelmar.log");
	testing::internal::CaptureStderr();
	error("lost");
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("E: lost"), std::string::npos);
	EXPECT_NE(err.find("W: could not open /nonexistent-dir/quelmar.log for writing"), std::string::npos);
	set_log_filename("");
}

TEST(Log, DefaultFileNameAndTruncatedName)
{
	set_log_filename("");
	EXPECT_STREQ(get_log_filename(), "/tmp/quelmar.log");
	std::string longname(400, 'a');
	set_log_filename(longname.c_str());
	EXPECT_EQ(std::string(get_log_filename()).size(), 255u);
	set_log_filename("");
}

}  // namespace
