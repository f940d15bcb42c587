// Image-effect script arguments and script colours, without a display:
// the FX command's results and messages, and what each effect reads.
#include <gtest/gtest.h>

#include "dsys/cmd.h"
#include "dsys/fx.h"
#include "log_capture.h"
#include "script_args.h"

namespace {

TEST(FxCommand, ResultsAndMessages)
{
	// CMD_FX must be registered before cmd::command can run it.
	cmd::register_commands();
	// ok is the expected result of cmd::command, and message must appear among the log lines.
	struct Case {
		const char *line;  // after "FX"
		bool ok;
		const char *message;
	} cases[] = {
		{"neg 1000 500", true, "fx(neg)"},
		{"neg 1000 500 extra words", true, "fx(neg)"},
		{"flash 5s 400", true, "fx(flash)"},
		{"flash 5s 400 <1,0,0>", true, "fx(flash)"},
		{"fade 0 2s <0,0,0,1> 0 <0,0,0,0>", true, "fx(fade)"},
		{"fade 0 2s <0,0,0,1> 0 <0,0,0,0> 0", true, "fx(fade)"},
		{"blur 0 1000", false, "unknown effect: blur, ignoring"},
		{"Neg 0 1000", false, "unknown effect: Neg, ignoring"},
		{"flash 100", false, "fx(flash): invalid syntax"},
		{"neg", false, "fx(neg): invalid syntax"},
		{"neg x 100", false, "fx(neg): invalid syntax"},
		{"neg 100 -5", false, "fx(neg): invalid syntax"},
		{"flash 5s 400 <1,0,0", false, "fx(flash): invalid syntax"},
		{"overlay 0 1000", false, "fx(overlay): invalid syntax"},
		{"overlay 0 1000 t4", false, "fx(overlay): invalid syntax"},
		{"fade 0 2s red", false, "fx(fade): invalid syntax"},
		{"fade 0 2s <0,0,0> t9", false, "fx(fade): invalid syntax"},
		{"fade 0 2s <0,0,0> 0 <1,1,1> t7", false, "fx(fade): invalid syntax"},
	};
	for(const Case &c : cases) {
		SCOPED_TRACE(c.line);
		LogCapture log;
		// The effect kind goes first and the rest become the argument list, the same split the
		// frame routine makes from a parsed command's argv.
		Args args(c.line);
		EXPECT_EQ(cmd::command(CMD_FX, args.first(), args.rest()), c.ok);
		EXPECT_TRUE(log.contains(c.message)) << log.joined();
		// Each case logs exactly one line: either fx(kind) on success or the error alone on
		// failure.
		EXPECT_EQ(log.messages().size(), 1u) << log.joined();
	}

	// FX without a kind fails quietly; the frame routine reports it.
	LogCapture log;
	// With no kind there is nothing to log, so the result is false with the log left empty.
	EXPECT_FALSE(cmd::command(CMD_FX, nullptr, nullptr));
	EXPECT_TRUE(log.messages().empty());
	// The scheduled effects belong to the command table until shutdown.
	cmd::destroy_effects();
}

TEST(FxArgs, TimesAreAbsoluteAndColoursOptional)
{
	dsys::FxFlash flash;
	// A bare number is milliseconds and "1s" is 1000 ms. With no colour given, the flash is opaque
	// white.
	EXPECT_TRUE(flash.parse_script_args(Args("2500 1s").get()));
	EXPECT_EQ(flash.get_time(), 2500u);
	EXPECT_EQ(flash.get_duration(), 1000u);
	EXPECT_EQ(flash.get_color(), Color(1, 1, 1, 1));

	// A three-component colour gets alpha 1, so <1,0,0> becomes Color(1,0,0,1).
	EXPECT_TRUE(flash.parse_script_args(Args("5s 400 <1,0,0>").get()));
	EXPECT_EQ(flash.get_time(), 5000u);
	EXPECT_EQ(flash.get_duration(), 400u);
	EXPECT_EQ(flash.get_color(), Color(1, 0, 0, 1));

	dsys::FxFade plain;
	// With no colours, the fade goes from opaque black to opaque white.
	EXPECT_TRUE(plain.parse_script_args(Args("0 2s").get()));
	EXPECT_EQ(plain.get_color1(), Color(0, 0, 0, 1));
	EXPECT_EQ(plain.get_color2(), Color(1, 1, 1, 1));

	dsys::FxFade fade;
	// The 0 after each colour leaves that side without a texture, so both texture getters return
	// null.
	EXPECT_TRUE(fade.parse_script_args(Args("0 2s <0,0,0,1> 0 <0,0,0,0> 0").get()));
	EXPECT_EQ(fade.get_duration(), 2000u);
	EXPECT_EQ(fade.get_color1(), Color(0, 0, 0, 1));
	EXPECT_EQ(fade.get_color2(), Color(0, 0, 0, 0));
	EXPECT_EQ(fade.get_tex1(), nullptr);
	EXPECT_EQ(fade.get_tex2(), nullptr);
}

TEST(FxArgs, RenderTargetTexturesMustExist)
{
	// Without a graphics context the demo system has no render targets.
	dsys::FxOverlay overlay;
	// t1 and t0 name render targets, which do not exist yet here, so parsing fails.
	EXPECT_FALSE(overlay.parse_script_args(Args("0 1000 t1").get()));
	dsys::FxFade fade;
	EXPECT_FALSE(fade.parse_script_args(Args("0 1000 <0,0,0> t0").get()));
}

TEST(StrToColor, Syntax)
{
	struct Case {
		const char *str;
		bool ok;
		Color col;
	} cases[] = {
		{"<1,0.5,0>", true, Color(1, 0.5f, 0, 1)},
		{"<.5,.5,.5>", true, Color(0.5f, 0.5f, 0.5f, 1)},
		{"<1,1,1,0.5>", true, Color(1, 1, 1, 0.5f)},
		{"<0,0,0,0>", true, Color(0, 0, 0, 0)},
		{"<2,0,0>", true, Color(1, 0, 0, 1)},  // components clamp
		{"<-1,0,0>", false, Color()},
		{"< 1,0,0>", false, Color()},
		{"<1,0,0 >", false, Color()},
		{"<1,0,0", false, Color()},
		{"1,0,0>", false, Color()},
		{"<1,0>", false, Color()},
		{"<1,0,0,0,0>", false, Color()},
		{"<1,0,0>x", false, Color()},
		{"<1,,0>", false, Color()},
		{"<1e1,0,0>", false, Color()},
		{"<>", false, Color()},
		{"", false, Color()},
	};
	for(const Case &c : cases) {
		SCOPED_TRACE(c.str);
		// col starts filled with 0.25, so a failed parse can be seen to leave it unchanged.
		Color col(0.25f, 0.25f, 0.25f, 0.25f);
		EXPECT_EQ(str_to_color(c.str, &col), c.ok);
		EXPECT_EQ(col, c.ok ? c.col : Color(0.25f, 0.25f, 0.25f, 0.25f));
	}
	Color col;
	// A null string is refused like an empty one.
	EXPECT_FALSE(str_to_color(nullptr, &col));
}

}  // namespace
