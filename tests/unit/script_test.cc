#include <gtest/gtest.h>

#include <limits.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "dsys/script.h"
#include "log_capture.h"

namespace {

const unsigned long any_time = ULONG_MAX;

// Writes a script into the test's directory and opens it.
class ScriptTest : public testing::Test {
protected:
	void TearDown() override
	{
		free_command(&cmd);
		close_script(ds);
		if(!fname.empty()) remove(fname.c_str());
	}

	void open(const std::string &text)
	{
		fname = std::string(TEST_BINARY_DIR) + "/script_" +
				testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
		FILE *fp = fopen(fname.c_str(), "wb");
		ASSERT_TRUE(fp);
		fwrite(text.data(), 1, text.size(), fp);
		fclose(fp);
		ds = open_script(fname.c_str());
		ASSERT_TRUE(ds);
	}

	// The next command, or its result code when there is none.
	int next(unsigned long time)
	{
		free_command(&cmd);
		return get_next_command(ds, &cmd, time);
	}

	std::vector<std::string> args() const
	{
		std::vector<std::string> res;
		for(int i = 0; i < cmd.argc; i++) res.push_back(cmd.argv[i]);
		return res;
	}

	std::string fname;
	DemoScript *ds = nullptr;
	Command cmd;
};

TEST_F(ScriptTest, HoldsBackCommandsUntilTheyAreDue)
{
	open("0 START_PART box\n5s END_PART box\n1 END\n");

	ASSERT_EQ(next(0), 0);
	EXPECT_EQ(cmd.type, CMD_START_PART);
	EXPECT_EQ(cmd.time, 0u);
	EXPECT_EQ(args(), std::vector<std::string>{"box"});
	EXPECT_EQ(cmd.argv[1], nullptr);

	// Asking again and again consumes nothing.
	EXPECT_EQ(next(0), 1);
	EXPECT_EQ(next(4999), 1);
	ASSERT_EQ(next(5000), 0);
	EXPECT_EQ(cmd.type, CMD_END_PART);
	EXPECT_EQ(cmd.time, 5000u);

	// Times are not sorted: an earlier line after a later one is due at once.
	ASSERT_EQ(next(5000), 0);
	EXPECT_EQ(cmd.type, CMD_END);
	EXPECT_EQ(cmd.argc, 0);
	ASSERT_NE(cmd.argv, nullptr);
	EXPECT_EQ(cmd.argv[0], nullptr);

	EXPECT_EQ(next(any_time), -1);
	EXPECT_EQ(next(any_time), -1);
	EXPECT_EQ(next(any_time), -1);
}

TEST_F(ScriptTest, TokenisesLines)
{
	// Every keyword in any case, the time forms, arguments split at any
	// white space and kept in their case, CR-LF line ends, trailing blanks.
	open("10 start_part Box   \t \n"
	     "  \t12s End_Part box\r\n"
	     "500 rename_part a B\n"
	     "1s5s set_rtarget box t3\n"
	     "set_clear box true\n"
	     "0\tend\n"
	     "45s FX\tflash  45s\v400 <1,0,0>\f\n");

	struct {
		CommandType type;
		unsigned long time;
		std::vector<std::string> args;
	} expected[] = {
		{CMD_START_PART, 10, {"Box"}},
		{CMD_END_PART, 12000, {"box"}},
		{CMD_RENAME_PART, 500, {"a", "B"}},
		{CMD_SET_RTARGET, 1000000, {"box", "t3"}},
		{CMD_SET_CLEAR, 0, {"box", "true"}},
		{CMD_END, 0, {}},
		{CMD_FX, 45000, {"flash", "45s", "400", "<1,0,0>"}},
	};
	for(const auto &e : expected) {
		ASSERT_EQ(next(any_time), 0) << "expected " << cmd_symb[e.type];
		EXPECT_EQ(cmd.type, e.type);
		EXPECT_EQ(cmd.time, e.time) << cmd_symb[e.type];
		EXPECT_EQ(args(), e.args) << cmd_symb[e.type];
	}
	EXPECT_EQ(next(any_time), -1);
}

TEST_F(ScriptTest, ReportsAndSkipsInvalidLines)
{
	open("# a comment\n"
	     "\n"
	     "10\n"
	     "   # an indented comment\n"
	     "20 FROB x\n"
	     "  \t \n"
	     "30 END\n"
	     "40 s START_PART box\n"
	     "18446744073709552s END\n");

	// The line with only a time is reported at once; the unknown keyword
	// only when its line is due.
	testing::internal::CaptureStderr();
	EXPECT_EQ(next(15), 1);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "Skipping invalid line 3: 10\n");

	testing::internal::CaptureStderr();
	ASSERT_EQ(next(30), 0);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
			"Skipping invalid line 5: Unrecognized command FROB\n");
	EXPECT_EQ(cmd.type, CMD_END);

	// An 's' after a blank is no unit but the keyword; a huge time stays far
	// in the future instead of wrapping round.
	testing::internal::CaptureStderr();
	EXPECT_EQ(next(1000000), 1);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
			"Skipping invalid line 8: Unrecognized command S\n");
	ASSERT_EQ(next(any_time), 0);
	EXPECT_EQ(cmd.time, any_time);
	EXPECT_EQ(next(any_time), -1);
}

TEST_F(ScriptTest, ReadsLongLinesWhole)
{
	std::string long_arg(3000, 'x');
	open("# " + std::string(2000, '-') + " 0 END\n"
	     "0 FX overlay " + long_arg + "\n");

	testing::internal::CaptureStderr();
	ASSERT_EQ(next(0), 0);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	EXPECT_EQ(cmd.type, CMD_FX);
	EXPECT_EQ(args(), (std::vector<std::string>{"overlay", long_arg}));
	EXPECT_EQ(next(0), -1);
}

TEST_F(ScriptTest, UnopenableScriptIsNull)
{
	LogCapture cap;
	std::string missing = std::string(TEST_BINARY_DIR) + "/no_such_demoscript";
	EXPECT_EQ(open_script(missing.c_str()), nullptr);
	EXPECT_TRUE(cap.contains(missing)) << cap.joined();
	EXPECT_EQ(open_script(TEST_BINARY_DIR), nullptr);
}

TEST(StrToTime, Forms)
{
	struct {
		const char *str;
		long ms;
	} cases[] = {
		{"2s", 2000},
		{"2500", 2500},
		{"2.5s", 2},
		{"0", 0},
		{"7sx", 7000},
		{"s", -1},
		{"", -1},
		{"-5", -1},
		{" 5", -1},
		{"t3", -1},
		{"99999999999999999999", -1},
		{"9223372036854776s", -1},
		{nullptr, -1},
	};
	for(const auto &c : cases) {
		EXPECT_EQ(str_to_time(c.str), c.ms) << (c.str ? c.str : "(null)");
	}
}

}  // namespace
