// The demo system without a display: the part table, the running set, the
// script commands run through the frame routine (every script here ends
// before a frame would be drawn), sequence-rendering set-up and the render
// target sizes.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dsys/cmd.h"
#include "dsys/dsys.h"
#include "dsys/part.h"
#include "dsys/script.h"
#include "log_capture.h"

namespace {

std::vector<std::string> drawn;  // names of the parts drawn, in order

// Records its frames and stops instead of drawing.
class TestPart : public dsys::Part {
public:
	explicit TestPart(const char *name) : Part(name) {}

	void update_graphics() override { drawn.push_back(get_name() ? get_name() : "(null)"); }
	void stop() override { ++stops; }

	unsigned long started() const { return start_time; }

	int stops = 0;

protected:
	void draw_part() override {}
};

std::string cwd()
{
	char buf[PATH_MAX];
	return getcwd(buf, sizeof buf) ? buf : "";
}

// Each test works in a scratch directory of its own holding its script.
class DsysTest : public testing::Test {
protected:
	void SetUp() override
	{
		char tmpl[] = "/tmp/dsys_test_XXXXXX";
		ASSERT_TRUE(mkdtemp(tmpl));
		dir = tmpl;
		start_dir = cwd();
		cmd::register_commands();
		dsys::set_demo_script((dir + "/demoscript").c_str());
		drawn.clear();
	}

	void TearDown() override
	{
		dsys::end_demo();
		if(chdir(start_dir.c_str()) == -1) perror(start_dir.c_str());
		std::filesystem::remove_all(dir);
	}

	void write_script(const std::string &text)
	{
		FILE *fp = fopen((dir + "/demoscript").c_str(), "w");
		ASSERT_TRUE(fp);
		fputs(text.c_str(), fp);
		fclose(fp);
	}

	// Starts the demo on the script and runs its frame routine once. The
	// scripts are due at once and end, so no frame is drawn.
	int run(const std::string &text)
	{
		write_script(text);
		EXPECT_TRUE(dsys::start_demo());
		return dsys::update_graphics();
	}

	std::string dir, start_dir;
	LogCapture log;
	TestPart box{"box"};
};

const char *const exec_error = "error in demoscript command execution!";

// ---- script commands through the frame routine ----

TEST_F(DsysTest, ScriptOfOneStartRunsThePartAndEnds)
{
	dsys::add_part(&box);
	EXPECT_EQ(run("0 START_PART box\n"), -1);
	EXPECT_EQ(dsys::get_running("box"), &box);
	EXPECT_TRUE(log.contains("start_part(box)"));
	EXPECT_EQ(log.count(exec_error), 0);

	// Ended: nothing more to do, however often it is asked.
	EXPECT_EQ(dsys::update_graphics(), 1);
	EXPECT_EQ(dsys::update_graphics(), 1);
}

TEST_F(DsysTest, CommandsOnUnknownPartsFailWithoutTheirOwnLog)
{
	dsys::add_part(&box);
	const char *const lines[] = {
		"0 START_PART nosuchpart\n",
		"0 END_PART nosuchpart\n",
		"0 RENAME_PART nosuchpart other\n",
		"0 SET_RTARGET nosuchpart t0\n",
		"0 SET_CLEAR nosuchpart true\n",
		"0 START_PART\n",
		"0 SET_CLEAR\n",
	};
	for(const char *line : lines) {
		SCOPED_TRACE(line);
		log.clear();
		EXPECT_EQ(run(line), -1);
		ASSERT_EQ(log.messages().size(), 1u) << log.joined();
		EXPECT_TRUE(log.contains(exec_error));
	}
	EXPECT_EQ(dsys::get_running("box"), nullptr);
	EXPECT_EQ(dsys::get_part("box"), &box);
}

TEST_F(DsysTest, EndTakesNoArgumentsAndStopsTheScriptAtOnce)
{
	dsys::add_part(&box);
	EXPECT_EQ(run("0 END x\n0 END\n0 START_PART box\n"), -1);
	EXPECT_EQ(log.count(exec_error), 1);
	EXPECT_EQ(std::count(log.messages().begin(), log.messages().end(), "I: end"), 1);
	// The line after END never runs.
	EXPECT_EQ(dsys::get_running("box"), nullptr);
	EXPECT_EQ(dsys::update_graphics(), 1);
}

TEST_F(DsysTest, DueCommandsRunAndLaterOnesAreHeldBack)
{
	dsys::add_part(&box);
	write_script("0 START_PART box\n5s END_PART box\n5s START_PART nosuchpart\n");
	DemoScript *ds = open_script((dir + "/demoscript").c_str());
	ASSERT_TRUE(ds);

	// The command half of the frame routine at time t: results of the
	// commands run, and the reader's final answer.
	std::vector<bool> results;
	auto run_due = [&](unsigned long t) {
		Command c;
		int res;
		while((res = get_next_command(ds, &c, t)) == 0) {
			results.push_back(cmd::command(c.type, c.argc ? c.argv[0] : 0,
					c.argc ? (const char**)c.argv + 1 : 0));
			free_command(&c);
		}
		return res;
	};

	EXPECT_EQ(run_due(0), 1);
	EXPECT_EQ(results, std::vector<bool>({true}));
	EXPECT_EQ(dsys::get_running("box"), &box);

	EXPECT_EQ(run_due(4999), 1);
	EXPECT_EQ(results.size(), 1u);
	EXPECT_EQ(dsys::get_running("box"), &box);

	EXPECT_EQ(run_due(5000), -1);
	EXPECT_EQ(results, std::vector<bool>({true, true, false}));
	EXPECT_EQ(dsys::get_running("box"), nullptr);
	EXPECT_EQ(box.stops, 1);
	close_script(ds);
}

TEST_F(DsysTest, RenamedPartRunsOnUnderItsOldName)
{
	dsys::add_part(&box);
	EXPECT_EQ(run("0 START_PART box\n"
			"0 RENAME_PART box cube\n"
			"0 END_PART cube\n"
			"0 END_PART box\n"
			"0 RENAME_PART cube\n"), -1);

	EXPECT_STREQ(box.get_name(), "cube");
	EXPECT_EQ(dsys::get_part("cube"), &box);
	EXPECT_EQ(dsys::get_part("box"), nullptr);
	EXPECT_TRUE(log.contains("rename_part(box, cube)"));

	// END_PART cube stops the part, which is not running under that name;
	// END_PART box no longer finds a part; a rename needs the new name.
	EXPECT_TRUE(log.contains("end_part(cube)"));
	EXPECT_TRUE(log.contains("stop_part() called for unknown part: cube\n"));
	EXPECT_EQ(box.stops, 1);
	EXPECT_EQ(log.count(exec_error), 2);
	EXPECT_EQ(dsys::get_running("box"), &box);

	dsys::update_running_parts();
	EXPECT_EQ(drawn, std::vector<std::string>({"cube"}));
}

TEST_F(DsysTest, RenderTargetNames)
{
	dsys::add_part(&box);
	struct Case {
		const char *arg;
		bool ok;
		dsys::RenderTarget target;
	} cases[] = {
		{"t0", true, dsys::RT_TEX0},
		{"t3", true, dsys::RT_TEX3},
		{"fb", true, dsys::RT_FB},
		{"t2", true, dsys::RT_TEX2},
		{"t4", false, dsys::RT_TEX2},
		{"t9", false, dsys::RT_TEX2},
		{"tex0", false, dsys::RT_TEX2},
		{"t", false, dsys::RT_TEX2},
		{"t01", false, dsys::RT_TEX2},
		{"FB", false, dsys::RT_TEX2},
		{"", false, dsys::RT_TEX2},
		{nullptr, false, dsys::RT_TEX2},
	};
	for(const Case &c : cases) {
		SCOPED_TRACE(c.arg ? c.arg : "(no argument)");
		log.clear();
		const char *args[] = {c.arg, nullptr};
		EXPECT_EQ(cmd::command(CMD_SET_RTARGET, "box", args), c.ok);
		EXPECT_EQ(box.get_target(), c.target);
		if(c.ok) {
			EXPECT_TRUE(log.contains(std::string("set_rtarg(box, ") + c.arg + ")"));
		} else {
			EXPECT_TRUE(log.messages().empty()) << log.joined();
		}
	}
}

TEST_F(DsysTest, ClearFlagIsExactlyTrueOrFalse)
{
	dsys::add_part(&box);
	struct Case {
		const char *arg;
		bool ok;
		bool clear;
	} cases[] = {
		{"true", true, true},
		{"yes", false, true},
		{"false", true, false},
		{"TRUE", false, false},
		{"1", false, false},
		{nullptr, false, false},
	};
	for(const Case &c : cases) {
		SCOPED_TRACE(c.arg ? c.arg : "(no argument)");
		log.clear();
		const char *args[] = {c.arg, nullptr};
		EXPECT_EQ(cmd::command(CMD_SET_CLEAR, "box", args), c.ok);
		EXPECT_EQ(box.get_clear(), c.clear);
		EXPECT_EQ(log.contains(std::string("set_clear(box, ") + (c.arg ? c.arg : "") + ")"), c.ok);
	}
}

// ---- the part table and the running set ----

TEST_F(DsysTest, RunningPartsDrawInByteOrderOfTheirNames)
{
	TestPart b("b"), a("a"), ab("ab"), upper_b("B");
	for(dsys::Part *p : {(dsys::Part*)&b, (dsys::Part*)&a, (dsys::Part*)&ab, (dsys::Part*)&upper_b}) {
		dsys::add_part(p);
		dsys::start_part(p);
	}
	// A restart leaves one entry.
	dsys::start_part(&a);
	dsys::update_running_parts();
	EXPECT_EQ(drawn, std::vector<std::string>({"B", "a", "ab", "b"}));

	drawn.clear();
	dsys::stop_part(&ab);
	dsys::update_running_parts();
	EXPECT_EQ(drawn, std::vector<std::string>({"B", "a", "b"}));
	EXPECT_EQ(log.count("stop_part()"), 0);

	EXPECT_TRUE(upper_b < a);
	EXPECT_TRUE(a < ab);
	EXPECT_FALSE(a < a);
	TestPart nameless(nullptr);
	EXPECT_TRUE(nameless < upper_b);
	EXPECT_FALSE(upper_b < nameless);
}

TEST_F(DsysTest, StoppingAPartThatDoesNotRunIsReported)
{
	dsys::add_part(&box);
	dsys::stop_part(&box);
	EXPECT_EQ(box.stops, 1);
	EXPECT_TRUE(log.contains("stop_part() called for unknown part: box\n"));
}

TEST_F(DsysTest, PartTableRefusesNamelessPartsAndReplacesByName)
{
	TestPart nameless(nullptr);
	dsys::add_part(&nameless);
	EXPECT_TRUE(log.contains("dsys::add_part - trying to add a nameless part..."));

	TestPart other("box");
	dsys::add_part(&box);
	dsys::add_part(&other);
	EXPECT_EQ(dsys::get_part("box"), &other);
	dsys::remove_part(&other);
	EXPECT_EQ(dsys::get_part("box"), nullptr);
	dsys::remove_part(&other);  // absent: nothing happens
	EXPECT_EQ(dsys::get_part(nullptr), nullptr);
}

TEST_F(DsysTest, DestroyedPartLeavesTheTables)
{
	TestPart *part = new TestPart("gone");
	dsys::add_part(part);
	dsys::start_part(part);
	delete part;
	EXPECT_EQ(dsys::get_part("gone"), nullptr);
	EXPECT_EQ(dsys::get_running("gone"), nullptr);
	dsys::update_running_parts();
	EXPECT_TRUE(drawn.empty());
}

// ---- demo start and sequence rendering ----

TEST_F(DsysTest, MissingScriptLeavesTheDemoStopped)
{
	EXPECT_FALSE(dsys::start_demo());
	EXPECT_EQ(dsys::update_graphics(), 1);
	EXPECT_FALSE(dsys::render_demo(25, (dir + "/frames").c_str()));
	EXPECT_EQ(cwd(), start_dir);
}

TEST_F(DsysTest, SequenceRenderingWorksInItsDirectoryFromTimeZero)
{
	dsys::add_part(&box);
	write_script("0 START_PART box\n");
	std::string frames = dir + "/frames";

	ASSERT_TRUE(dsys::render_demo(25, frames.c_str()));
	struct stat st;
	ASSERT_EQ(stat(frames.c_str(), &st), 0);
	EXPECT_TRUE(S_ISDIR(st.st_mode));
	EXPECT_EQ(st.st_mode & 0777 & ~0770, 0u);
	// The working directory stays put, so the script's and the parts' files
	// are still found by their relative names between frames.
	EXPECT_EQ(cwd(), start_dir);
	EXPECT_EQ(dsys::get_demo_time(), 0u);

	EXPECT_EQ(dsys::update_graphics(), -1);
	EXPECT_EQ(dsys::get_running("box"), &box);
	EXPECT_EQ(cwd(), start_dir);

	// An existing directory is used as it is.
	ASSERT_TRUE(dsys::render_demo(25, frames.c_str()));
	EXPECT_EQ(cwd(), start_dir);
	dsys::end_demo();
	EXPECT_EQ(cwd(), start_dir);
}

TEST_F(DsysTest, SequenceRenderingRefusesBadFrameRatesAndDirectories)
{
	write_script("0 END\n");
	EXPECT_FALSE(dsys::render_demo(0, (dir + "/frames").c_str()));
	EXPECT_FALSE(dsys::render_demo(-5, (dir + "/frames").c_str()));
	EXPECT_FALSE(dsys::render_demo(25, (dir + "/demoscript").c_str()));
	EXPECT_FALSE(dsys::render_demo(25, (dir + "/no/such/dir").c_str()));
	EXPECT_EQ(cwd(), start_dir);
	EXPECT_EQ(dsys::update_graphics(), 1);
}

// ---- seeking, the kept script and reloading it ----

double fake_now;
double read_fake_now() { return fake_now; }

class SeekTest : public DsysTest {
protected:
	void SetUp() override
	{
		DsysTest::SetUp();
		fake_now = 0;
		dsys::set_clock_sources(read_fake_now, 0);
		dsys::add_part(&box);
		dsys::add_part(&cyl);
	}
	void TearDown() override
	{
		dsys::set_clock_sources(0, 0);
		DsysTest::TearDown();
	}

	// Plays the script frame by frame to t, as the frame routine does
	// (without drawing, which needs a display).
	void play_to(unsigned long t)
	{
		while(fake_now < t) {
			fake_now += 40;
			if(fake_now > t) fake_now = t;
			dsys::run_due_commands(dsys::get_demo_time());
		}
	}

	TestPart cyl{"cyl"};
};

const char *seek_script =
	"0 START_PART box\n"
	"0 SET_RTARGET box t1\n"
	"1000 RENAME_PART box cube\n"
	"1000 SET_CLEAR cyl true\n"
	"1500 START_PART cyl\n"
	"2000 END_PART box\n"
	"3000 START_PART cube\n"
	"9000 END\n";

TEST_F(SeekTest, PartsStartAtTheirScriptTimeWhateverTheFrame)
{
	write_script("1000 START_PART box\n9000 END\n");
	ASSERT_TRUE(dsys::start_demo());
	fake_now = 1234;
	EXPECT_EQ(dsys::run_due_commands(dsys::get_demo_time()), 0);
	EXPECT_EQ(box.started(), 1000u);
}

TEST_F(SeekTest, SeekingForwardOrBackLeavesWhatPlayingLeaves)
{
	struct State {
		std::string name;
		bool box_runs, cyl_runs;
		dsys::RenderTarget box_target;
		bool cyl_clear;
		unsigned long box_start;
		bool operator==(const State &o) const
		{
			return name == o.name && box_runs == o.box_runs && cyl_runs == o.cyl_runs &&
				box_target == o.box_target && cyl_clear == o.cyl_clear && box_start == o.box_start;
		}
	};
	auto state = [&]() {
		return State{box.get_name(), dsys::get_running("box") == &box || dsys::get_running("cube") == &box,
			dsys::get_running("cyl") == &cyl, box.get_target(), cyl.get_clear(), box.started()};
	};

	write_script(seek_script);
	const unsigned long times[] = {500, 1200, 1700, 2500, 3500};
	std::vector<State> played;
	ASSERT_TRUE(dsys::start_demo());
	for(unsigned long t : times) {
		play_to(t);
		played.push_back(state());
	}
	// Backward from the end, then forward from the start, each a jump.
	for(int pass = 0; pass < 2; pass++) {
		for(int k = 0; k < 5; k++) {
			int i = pass == 0 ? 4 - k : k;
			SCOPED_TRACE(testing::Message() << "pass " << pass << ", time " << times[i]);
			ASSERT_TRUE(dsys::seek_demo(times[i]));
			EXPECT_EQ(dsys::get_demo_time(), times[i]);
			EXPECT_TRUE(state() == played[i]) << "name " << box.get_name();
		}
	}
	EXPECT_STREQ(dsys::get_demo_script(), (dir + "/demoscript").c_str());
	EXPECT_EQ(dsys::script_length(), 9000u);
	// Past the end the script has ended.
	EXPECT_FALSE(dsys::seek_demo(9500));
}

TEST_F(SeekTest, PauseHoldsTheTimeAndSeekingKeepsItPaused)
{
	write_script(seek_script);
	ASSERT_TRUE(dsys::start_demo());
	play_to(1200);
	dsys::set_paused(true);
	fake_now += 5000;
	EXPECT_EQ(dsys::get_demo_time(), 1200u);
	dsys::seek_demo(2500);
	fake_now += 100;
	EXPECT_EQ(dsys::get_demo_time(), 2500u);
	dsys::set_paused(false);
	fake_now += 100;
	EXPECT_EQ(dsys::get_demo_time(), 2600u);
}

TEST_F(SeekTest, ABrokenScriptIsRefusedWithItsLineAndThePreviousRunsOn)
{
	write_script(seek_script);
	ASSERT_TRUE(dsys::start_demo());
	play_to(1200);

	struct Case { const char *text, *problem; } cases[] = {
		{"0 START_PART box\n500 FLY box\n", "line 2: unrecognized command FLY"},
		{"0 START_PART box\n\n700\n", "line 3: no command after the time"},
		{"0 START_PART nosuch\n", "line 1: START_PART: no part named nosuch"},
		{"0 SET_RTARGET box t9\n", "line 1: SET_RTARGET needs fb or t0 to t3"},
		{"0 SET_CLEAR box yes\n", "line 1: SET_CLEAR needs true or false"},
		{"0 FX sparkle 0 10\n", "line 1: unknown effect sparkle"},
		{"0 END now\n", "line 1: END takes no arguments"},
		{"0 START_PART box\nABC END_PART box\n", "line 2: bad time ABC"},
		{"12.5s START_PART box\n", "line 1: bad time 12.5"},
		{"", "no command"},
		{"# only a comment\n\n", "no command"},
	};
	for(const Case &c : cases) {
		std::string problem;
		EXPECT_FALSE(dsys::reload_script(c.text, &problem)) << c.text;
		EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
	}
	// The previous script runs on, at the same time.
	EXPECT_EQ(dsys::get_demo_time(), 1200u);
	EXPECT_EQ(dsys::get_running("box"), &box);
	EXPECT_STREQ(box.get_name(), "cube");

	// A good one takes over where the show is: renamed parts are checked
	// under both names.
	std::string problem;
	EXPECT_TRUE(dsys::reload_script("0 RENAME_PART box cube\n0 START_PART cube\n"
			"1100 START_PART cyl\n9000 END\n", &problem)) << problem;
	EXPECT_EQ(dsys::get_demo_time(), 1200u);
	EXPECT_EQ(dsys::get_running("cyl"), &cyl);
	EXPECT_EQ(cyl.started(), 1100u);
	EXPECT_EQ(box.started(), 0u);
}

TEST(BestTexSize, LargestPowerOfTwoWithinLimits)
{
	const int cases[][2] = {
		{-1, 64}, {0, 64}, {127, 64}, {128, 128}, {479, 256}, {639, 512},
		{1023, 512}, {1024, 1024}, {2047, 1024}, {2048, 2048}, {100000, 2048},
	};
	for(const auto &c : cases) {
		EXPECT_EQ(dsys::best_tex_size(c[0]), c[1]) << "n = " << c[0];
	}
}

}  // namespace
