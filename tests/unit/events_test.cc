// The demo's input handlers and command line, without a display.
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/size_arg.h"
#include "events.h"
#include "fxwt/fxwt.h"
#include "log_capture.h"
#include "quelmar/camera.h"
#include "quelmar/gfx_context.h"
#include "quelmar/render_state.h"
#include "vendra.h"

namespace {

TEST(EventsTest, FooIsClampedAndShownInTheTitle)
{
	foo = 0;
	key_handler('-');
	EXPECT_EQ(foo, 0.0f);
	EXPECT_STREQ(fxwt::get_window_title(), "0.000000");

	for(int i = 0; i < 100; i++) {
		key_handler('=');
	}
	EXPECT_EQ(foo, 0.98f);
	EXPECT_STREQ(fxwt::get_window_title(), "0.980000");

	key_handler('-');
	EXPECT_STREQ(fxwt::get_window_title(), "0.970000");
}

TEST(EventsTest, RightButtonDragTracksThePointer)
{
	prev_x = prev_y = -1;
	motion_handler(5, 6);  // no drag under way
	EXPECT_EQ(prev_x, -1);
	EXPECT_EQ(prev_y, -1);

	bn_handler(1, 1, 7, 8);  // other buttons do not start a drag
	EXPECT_EQ(prev_x, -1);

	bn_handler(3, 1, 10, 20);
	EXPECT_EQ(prev_x, 10);
	EXPECT_EQ(prev_y, 20);
	motion_handler(15, 30);  // without a camera the drag still moves on
	EXPECT_EQ(prev_x, 15);
	EXPECT_EQ(prev_y, 30);

	bn_handler(3, 0, 15, 30);
	EXPECT_EQ(prev_x, -1);
	EXPECT_EQ(prev_y, -1);
}

TEST(EventsTest, KeysWheelAndDragSteerTheViewTargetCamera)
{
	TargetCamera cam(Vector3(0, 0, -10), Vector3(0, 0, 0));
	cam.activate(0);
	key_handler('a');
	EXPECT_NEAR(cam.get_position(LOCAL_PRS_TIME).z, -8.0f, 1e-5);
	key_handler('z');
	EXPECT_NEAR(cam.get_position(LOCAL_PRS_TIME).z, -9.6f, 1e-5);
	bn_handler(4, 1, 0, 0);  // one notch: press and release
	bn_handler(4, 0, 0, 0);
	EXPECT_NEAR(cam.get_position(LOCAL_PRS_TIME).z, -9.6f * 0.81f, 1e-4);
	Vector3 before = cam.get_position(LOCAL_PRS_TIME);
	bn_handler(3, 1, 50, 50);
	motion_handler(50, 58);  // 8 rows down lowers it by 2
	EXPECT_NEAR(cam.get_position(LOCAL_PRS_TIME).y, before.y - 2.0f, 1e-5);
	motion_handler(60, 58);
	EXPECT_NE(cam.get_rotation(LOCAL_PRS_TIME), Quaternion());
	bn_handler(3, 0, 60, 58);

	Camera free_cam(Vector3(0, 0, -10));  // not a TargetCamera: left alone
	free_cam.activate(0);
	key_handler('a');
	bn_handler(5, 1, 0, 0);
	bn_handler(3, 1, 0, 0);
	motion_handler(10, 10);
	bn_handler(3, 0, 10, 10);
	EXPECT_EQ(free_cam.get_position(LOCAL_PRS_TIME), Vector3(0, 0, -10));
	EXPECT_EQ(free_cam.get_rotation(LOCAL_PRS_TIME), Quaternion());
	set_matrix(XFORM_VIEW, Matrix4x4());  // no view camera: nothing moves
	key_handler('z');
	EXPECT_NEAR(cam.get_position(LOCAL_PRS_TIME).z, -9.6f * 0.81f, 1e-4);
}

TEST(EventsDeathTest, EscAndQQuit)
{
	EXPECT_EXIT(key_handler(27), ::testing::ExitedWithCode(0), "");
	EXPECT_EXIT(key_handler('q'), ::testing::ExitedWithCode(0), "");
}

// Runs vendra_main in a directory without "quelmar.conf", so start-up stops
// at the configuration and nothing needs a display.
int run_main(std::vector<std::string> args)
{
	args.insert(args.begin(), "vendra");
	std::vector<char *> argv;
	for(std::string &a : args) argv.push_back(&a[0]);
	argv.push_back(nullptr);
	return vendra_main((int)args.size(), argv.data());
}

class CommandLineTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		char tmpl[] = "/tmp/vendra_noconf_XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		dir_ = tmpl;
		ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
		ASSERT_EQ(chdir(dir_.c_str()), 0);
		play_music = true;
	}
	void TearDown() override
	{
		EXPECT_EQ(chdir(old_cwd_), 0);
		rmdir(dir_.c_str());
	}

	std::string dir_;
	char old_cwd_[4096];
	LogCapture cap_;
};

TEST_F(CommandLineTest, EachMTogglesTheMusic)
{
	EXPECT_EQ(run_main({"-m"}), -1);
	EXPECT_FALSE(play_music);
	EXPECT_TRUE(cap_.contains("could not load config file"));

	play_music = true;
	EXPECT_EQ(run_main({"-m", "-m"}), -1);
	EXPECT_TRUE(play_music);

	// The director's options are taken, and start-up goes on to the config.
	EXPECT_EQ(run_main({"-d", "-t", "1:16.8"}), -1);
	EXPECT_TRUE(director_mode);
	EXPECT_EQ(start_at_msec, 76800);
	director_mode = false;
	start_at_msec = 0;

	// --quality goes over quelmar.conf's setting.
	EXPECT_EQ(run_main({"--quality", "fast"}), -1);
	GraphicsInitParameters gip;
	gip.quality = QUALITY_AUTO;
	apply_display_choice(&gip);
	EXPECT_EQ(gip.quality, QUALITY_FAST);
	EXPECT_STREQ(gip.quality_from, "--quality");
	display_choice = DisplayChoice();
}

TEST_F(CommandLineTest, WrongArgumentsStopBeforeStartUp)
{
	struct Case {
		const char *arg;
		const char *message;
	} cases[] = {
		{"-x", "invalid option: -x\n"},
		{"m", "unexpected argument: m\n"},
		{"-", "unexpected argument: -\n"},
		{"-mm", "unexpected argument: -mm\n"},
		{"-t", "missing time after: -t\n"},
		{"-t 1:75", "invalid time: 1:75 (seconds 12.5, minutes and seconds 1:02.5, or milliseconds 12500ms)\n"},
		{"-s", "missing size after: -s\n"},
		{"-s 1920x", "invalid size: 1920x (WIDTHxHEIGHT such as 1920x1080, or desktop)\n"},
		{"-fw", "unexpected argument: -fw\n"},
		{"--quality", "missing level after: --quality\n"},
		{"--quality FAST", "invalid quality: FAST (auto, full or fast)\n"},
	};
	for(const Case &c : cases) {
		SCOPED_TRACE(c.arg);
		testing::internal::CaptureStderr();
		// "-t VALUE" and "-s VALUE" are two arguments.
		std::string arg = c.arg;
		size_t space = arg.find(' ');
		if(space == std::string::npos) {
			EXPECT_EQ(run_main({"-m", c.arg}), 1);
		} else {
			std::string value = arg.substr(space + 1);
			arg.resize(space);
			EXPECT_EQ(run_main({"-m", arg.c_str(), value.c_str()}), 1);
		}
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
	}
	EXPECT_FALSE(cap_.contains("config"));  // init never ran
}

// --help and -h print the options and the director's keys, and start
// nothing; a start past the script's end is refused before anything loads
// (in director mode it goes on, to stay at the end).
TEST_F(CommandLineTest, HelpAndAStartPastTheEnd)
{
	for(const char *arg : {"--help", "-h"}) {
		testing::internal::CaptureStdout();
		EXPECT_EQ(run_main({arg}), 0);
		std::string out = testing::internal::GetCapturedStdout();
		EXPECT_NE(out.find("usage: vendra"), std::string::npos) << out;
		EXPECT_NE(out.find("-t TIME"), std::string::npos) << out;
		EXPECT_NE(out.find("Director mode: Space pauses"), std::string::npos) << out;
	}

	FILE *fp = fopen("demoscript", "w");
	ASSERT_TRUE(fp);
	fputs("0 START_PART intro\n5s END\n", fp);
	fclose(fp);
	testing::internal::CaptureStderr();
	EXPECT_EQ(run_main({"-t", "99:00"}), 1);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
			"start time 99:00.000 is past the end of the show (0:05.000)\n");
	EXPECT_EQ(run_main({"-d", "-t", "99:00"}), -1);  // on to the (missing) config
	EXPECT_FALSE(cap_.contains("past the end"));
	director_mode = false;
	start_at_msec = 0;
	remove("demoscript");
}

// -f, -w and -s take their place over what the configuration file says,
// each only when given.
TEST_F(CommandLineTest, FullScreenWindowAndSizeOverTheConfiguration)
{
	const GraphicsInitParameters from_file = {1024, 768, 32, 24, 8, false, 0};
	struct Case {
		std::vector<std::string> args;
		int x, y;
		bool fullscreen;
	} cases[] = {
		{{}, 1024, 768, false},
		{{"-f"}, 1024, 768, true},
		{{"-f", "-w"}, 1024, 768, false},
		{{"-s", "1920x1080"}, 1920, 1080, false},
		{{"-w", "-s", "desktop", "-f"}, 0, 0, true},
	};
	for(const Case &c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.args));
		display_choice = DisplayChoice();
		EXPECT_EQ(run_main(c.args), -1);  // no configuration file here
		GraphicsInitParameters gp = from_file;
		apply_display_choice(&gp);
		EXPECT_EQ(gp.x, c.x);
		EXPECT_EQ(gp.y, c.y);
		EXPECT_EQ(gp.fullscreen, c.fullscreen);
		EXPECT_EQ(gp.depth_bits, 24);
	}
	display_choice = DisplayChoice();
}

TEST(SizeArgTest, WidthByHeightOrDesktop)
{
	struct Case {
		const char *text;
		bool ok;
		int w, h;
	} cases[] = {
		{"1920x1080", true, 1920, 1080},
		{"16x16", true, 16, 16},
		{"desktop", true, 0, 0},
		{"15x16", false, 0, 0},
		{"16384x16385", false, 0, 0},
		{"1920X1080", false, 0, 0},
		{"1920x1080x32", false, 0, 0},
		{"x1080", false, 0, 0},
		{"+1920x1080", false, 0, 0},
		{"1920 x1080", false, 0, 0},
		{"", false, 0, 0},
	};
	for(const Case &c : cases) {
		SCOPED_TRACE(c.text);
		int w = -1, h = -1;
		EXPECT_EQ(parse_size_arg(c.text, &w, &h), c.ok);
		EXPECT_EQ(w, c.ok ? c.w : -1);
		EXPECT_EQ(h, c.ok ? c.h : -1);
	}
}

}  // namespace
