// The whole program built with AddressSanitizer and UndefinedBehaviorSanitizer
// plays a shortened show: every part for a stretch, the script's effects and
// render targets, and the music, to the end of the script. Any bad memory
// access, undefined behaviour or leak of the program's own ends it with a
// report on the error stream.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "child_process.h"
#include "show_copy.h"
#include "x_display_hold.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const bool display_held = hold_x_display();

// About a second of show time per part, each entered the way the real
// script enters it, at a small window size. (Unused where the test is
// skipped.)
[[maybe_unused]] const char *const short_script =
	"# intro, tunnel, box\n"
	"0 START_PART intro\n"
	"0 FX fade 0 1s <0,0,0,1> 0 <0,0,0,0>\n"
	"1200 END_PART intro\n"
	"1200 START_PART tunnel\n"
	"1500 FX flash 1500 200 <0.4,0.7,1>\n"
	"2400 END_PART tunnel\n"
	"2400 START_PART box\n"
	"2400 SET_CLEAR box true\n"
	"3600 END_PART box\n"
	"# plat with the box glowing over it through a render target\n"
	"3600 START_PART plat\n"
	"4200 START_PART box\n"
	"4200 SET_RTARGET box t1\n"
	"4200 SET_CLEAR plat true\n"
	"4200 FX overlay 4200 1200 t1 sdr/glow_ovl_p.glsl\n"
	"5400 END_PART box\n"
	"5400 END_PART plat\n"
	"# dcurve, greets, cyl with the tunnel, credits\n"
	"5400 START_PART dcurve\n"
	"5400 FX fade 5400 1s <1,1,1,1> 0 <1,1,1,0>\n"
	"6600 END_PART dcurve\n"
	"6600 START_PART greets\n"
	"7000 FX neg 7000 240\n"
	"7800 END_PART greets\n"
	"7800 START_PART cyl\n"
	"8400 SET_RTARGET cyl t1\n"
	"8400 START_PART tunnel\n"
	"8400 SET_CLEAR tunnel true\n"
	"8400 FX overlay 8400 1200 t1 sdr/glow_ovl_p.glsl\n"
	"9600 END_PART cyl\n"
	"9600 END_PART tunnel\n"
	"9600 START_PART credits\n"
	"9600 FX fade 9600 1s <1,1,1,1> 0 <1,1,1,0>\n"
	"10800 END\n";

TEST(SanitizedShow, PlaysToTheEndWithoutAReport)
{
#ifndef SANITIZED_EXE
	GTEST_SKIP() << "no separately sanitized program in this build";
#else
	ShowCopy show;
	show.write_config("fullscreen = false\nresolution = 320x240\nbpp = dontcare\n"
			"zbuffer = 24\nstencil = 8\n");
	show.write_script(short_script);

	// The music goes through SDL's disk writer, so the decoder runs too.
	std::string audio = show.path() + "/audio.raw";
	ChildProcess vendra(SANITIZED_EXE, {}, show.path(), {
			"ASAN_OPTIONS=detect_leaks=1:halt_on_error=1",
			"UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1",
			"LSAN_OPTIONS=suppressions=" LSAN_SUPPRESSIONS ":print_suppressions=0",
			"SDL_AUDIODRIVER=disk",
			"SDL_DISKAUDIOFILE=" + audio});
	int status = vendra.wait();
	const std::string &err = vendra.stderr_text();
	EXPECT_EQ(status, 0) << err;
	EXPECT_THAT(err, Not(HasSubstr("ERROR: AddressSanitizer"))) << err;
	EXPECT_THAT(err, Not(HasSubstr("runtime error:"))) << err;
	EXPECT_THAT(err, Not(HasSubstr("LeakSanitizer"))) << err;
	// The show ran its script to the end, with every effect accepted.
	EXPECT_THAT(vendra.stdout_text(), HasSubstr("I: end\n"));
	EXPECT_THAT(err, Not(HasSubstr("E: "))) << err;

	struct stat st;
	EXPECT_EQ(stat(audio.c_str(), &st), 0);
	EXPECT_GT(st.st_size, 0) << "no music was decoded";
	unlink(audio.c_str());
#endif
}

}  // namespace
