// The display configuration file: defaults, value forms, errors.
#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "log_capture.h"
#include "quelmar/gfx_context.h"

namespace {

class GfxConfigTest : public ::testing::Test {
protected:
	// Each test gets its own config file, named with the process id so that runs of the test
	// binary in parallel do not overwrite each other's file. The destructor deletes it.
	GfxConfigTest() : fname_(std::string(TEST_BINARY_DIR) + "/gfx_config_" + std::to_string(getpid()) + ".conf") {}
	~GfxConfigTest() override { remove(fname_.c_str()); }

	GraphicsInitParameters *load(const std::string &text)
	{
		// The temporary stream is flushed and closed at the end of this statement, so the whole
		// text is on disk before the loader opens the file.
		std::ofstream(fname_, std::ios::trunc) << text;
		return load_graphics_context_config(fname_.c_str());
	}

	std::string fname_;
	// Gathers the log output. The tests query it with contains and joined, and reset it with
	// clear.
	LogCapture cap_;
};

TEST_F(GfxConfigTest, EmptyFileGivesTheDefaults)
{
	load("fullscreen = false\n");  // fullscreen carries over between calls
	// An empty file is accepted rather than treated as an error, so the result must be non-null.
	GraphicsInitParameters *gip = load("");
	ASSERT_NE(gip, nullptr);
	EXPECT_EQ(gip->x, 640);
	EXPECT_EQ(gip->y, 480);
	EXPECT_EQ(gip->bpp, 16);
	EXPECT_EQ(gip->depth_bits, 16);
	EXPECT_EQ(gip->stencil_bits, 8);
	EXPECT_FALSE(gip->fullscreen);
	EXPECT_EQ(gip->dont_care_flags, 0);
}

TEST_F(GfxConfigTest, ValuesAreApplied)
{
	// Whole-line comments and comments after a value both start with a semicolon. The one after 32
	// must not become part of the bpp value.
	GraphicsInitParameters *gip = load(
			"; display\n"
			"fullscreen = true\n"
			"resolution = 1024x768x32\n"
			"bpp = 32 ; colour\n"
			"zbuffer = 24\n"
			"stencil = 0\n");
	ASSERT_NE(gip, nullptr);
	EXPECT_TRUE(gip->fullscreen);
	EXPECT_EQ(gip->x, 1024);
	EXPECT_EQ(gip->y, 768);
	EXPECT_EQ(gip->bpp, 32);
	EXPECT_EQ(gip->depth_bits, 24);
	EXPECT_EQ(gip->stencil_bits, 0);
	EXPECT_EQ(gip->dont_care_flags, 0);

	// Every other value starts from its default again, fullscreen does not.
	gip = load("resolution = 800 x 600\n");
	ASSERT_NE(gip, nullptr);
	EXPECT_EQ(gip->x, 800);
	EXPECT_EQ(gip->y, 600);
	EXPECT_EQ(gip->bpp, 16);
	EXPECT_TRUE(gip->fullscreen);

	// The picture fills the window unless it is kept to 4:3.
	EXPECT_FALSE(gip->boxed_4_3);
	// aspect takes 4:3 or fill. Any other ratio, such as 16:9, is refused, as the malformed-value
	// test shows.
	gip = load("aspect = 4:3\n");
	ASSERT_NE(gip, nullptr);
	EXPECT_TRUE(gip->boxed_4_3);
	gip = load("aspect = fill\n");
	ASSERT_NE(gip, nullptr);
	EXPECT_FALSE(gip->boxed_4_3);
}

TEST_F(GfxConfigTest, DontCareSetsItsFlagAndAValue)
{
	// dontcare sets the flag and also leaves a concrete number in the field: 32 for bpp and
	// zbuffer, 8 for stencil.
	GraphicsInitParameters *gip = load("bpp = dontcare\n");
	ASSERT_NE(gip, nullptr);
	EXPECT_EQ(gip->bpp, 32);
	EXPECT_EQ(gip->dont_care_flags, DONT_CARE_BPP);

	gip = load("zbuffer = dontcare\nstencil = dontcare\n");
	ASSERT_NE(gip, nullptr);
	EXPECT_EQ(gip->depth_bits, 32);
	EXPECT_EQ(gip->stencil_bits, 8);
	// Each key marked dontcare adds its own bit, and the bits are ORed together.
	EXPECT_EQ(gip->dont_care_flags, DONT_CARE_DEPTH | DONT_CARE_STENCIL);
}

// The release asks for the desktop's own size; the window toolkit puts the
// real size in when it opens the window.
TEST_F(GfxConfigTest, DesktopResolutionIsZeroByZero)
{
	GraphicsInitParameters *gip = load("fullscreen = true\nresolution = desktop\n");
	ASSERT_NE(gip, nullptr);
	EXPECT_EQ(gip->x, 0);
	EXPECT_EQ(gip->y, 0);
	EXPECT_TRUE(gip->fullscreen);
}

TEST_F(GfxConfigTest, KeysAreCaseSensitive)
{
	load("fullscreen = false\n");
	// Keys that differ only in case are skipped without an error. The load still succeeds, and
	// fullscreen and bpp keep false and the default 16.
	GraphicsInitParameters *gip = load("Fullscreen = true\nBPP = 32\n");
	ASSERT_NE(gip, nullptr);
	EXPECT_FALSE(gip->fullscreen);
	EXPECT_EQ(gip->bpp, 16);
}

TEST_F(GfxConfigTest, MalformedValuesFailNamingTheFile)
{
	// Every line names a key the loader knows but gives a value it cannot take. The cases are: one
	// number where two are needed, a missing side of the x, a capital X or Desktop, a word or
	// negative where a number belongs, no value at all, and an unlisted aspect.
	const char *cases[] = {
		"resolution = 1024\n",
		"resolution = x768\n",
		"resolution = 1024x\n",
		"resolution = 1024X768\n",
		"resolution = Desktop\n",
		"fullscreen = yes\n",
		"bpp = high\n",
		"zbuffer = -24\n",
		"stencil =\n",
		"aspect = 16:9\n",
	};
	for(const char *text : cases) {
		SCOPED_TRACE(text);
		// Clearing first means each check sees only this input's messages, so a message logged for
		// an earlier case cannot satisfy a later one.
		cap_.clear();
		EXPECT_EQ(load(text), nullptr);
		EXPECT_TRUE(cap_.contains("E: load_graphics_context_config: error parsing config file " + fname_))
			<< cap_.joined();
	}
}

TEST_F(GfxConfigTest, MissingFileFails)
{
	// No fixture file is written here. The directory does not exist, so the open fails before any
	// parsing takes place.
	EXPECT_EQ(load_graphics_context_config("/nonexistent/quelmar.conf"), nullptr);
	EXPECT_TRUE(cap_.contains("E: load_graphics_context_config: could not load config file"));
}

}  // namespace
