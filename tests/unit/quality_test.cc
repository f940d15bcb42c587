// Choosing the quality level: the renderer's name decides auto, and the
// configuration or the command line overrides it.
#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "log_capture.h"
#include "quelmar/gfx_context.h"
#include "quelmar/quality.h"

namespace {

// Renderer strings of software rasterizers (llvmpipe, softpipe, swrast, lavapipe, "Software
// Rasterizer"), in any letter case and even when wrapped by zink, must resolve auto to fast; real
// cards whose strings also mention LLVM, and empty or null names, must resolve to full.
TEST(Quality, AutoPicksFastOnlyForASoftwareRenderer)
{
	const struct {
		const char *renderer;
		QualityLevel level;
	} cases[] = {
		{"llvmpipe (LLVM 15.0.6, 256 bits)", QUALITY_FAST},
		{"softpipe", QUALITY_FAST},
		{"Mesa X11 swrast", QUALITY_FAST},
		{"Software Rasterizer", QUALITY_FAST},
		{"zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))", QUALITY_FAST},
		{"zink (lavapipe)", QUALITY_FAST},
		{"LLVMPIPE (LLVM 17.0.6, 128 bits)", QUALITY_FAST},
		// Cards, some of whose drivers name LLVM too.
		{"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", QUALITY_FULL},
		{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", QUALITY_FULL},
		{"NVIDIA GeForce RTX 3060/PCIe/SSE2", QUALITY_FULL},
		{"zink Vulkan 1.3(NVIDIA GeForce GTX 1650 (NVIDIA_PROPRIETARY))", QUALITY_FULL},
		{"virgl (NVIDIA GeForce GTX 1080)", QUALITY_FULL},
		{"", QUALITY_FULL},
		{nullptr, QUALITY_FULL},
	};
	for(const auto &c : cases) {
		// A null renderer is traced as "(null)", so every failure still names its case.
		SCOPED_TRACE(c.renderer ? c.renderer : "(null)");
		std::string why;
		// The source passed here is only a label; for auto the reason must carry the renderer, or
		// "(unknown)" when it is empty or null.
		EXPECT_EQ(resolve_quality(QUALITY_AUTO, "quelmar.conf", c.renderer, &why), c.level);
		// The reason names the renderer.
		EXPECT_NE(why.find(c.renderer && *c.renderer ? c.renderer : "(unknown)"), std::string::npos) << why;
	}
}

TEST(Quality, ALevelAskedForOverridesTheRenderer)
{
	std::string why;
	// An explicit level wins even against a renderer that points the other way, and the reason is
	// exactly the source string passed in.
	EXPECT_EQ(resolve_quality(QUALITY_FULL, "--quality", "llvmpipe (LLVM 15.0.6, 256 bits)", &why),
			QUALITY_FULL);
	EXPECT_EQ(why, "--quality");
	EXPECT_EQ(resolve_quality(QUALITY_FAST, "quelmar.conf", "NVIDIA GeForce RTX 3060/PCIe/SSE2", &why),
			QUALITY_FAST);
	EXPECT_EQ(why, "quelmar.conf");
}

TEST(Quality, ConfigurationKeyAndItsDefault)
{
	LogCapture cap;
	// The process id keeps parallel runs of the test binary from sharing one file in the build
	// directory.
	std::string fname = std::string(TEST_BINARY_DIR) + "/quality_" + std::to_string(getpid()) + ".conf";
	auto load = [&](const char *text) {
		// The temporary stream is flushed and closed at the end of this statement, before the
		// loader opens the file.
		std::ofstream(fname, std::ios::trunc) << text;
		return load_graphics_context_config(fname.c_str());
	};
	const struct {
		const char *text;
		bool ok;
		QualityLevel level;
	} cases[] = {
		{"resolution = 1024x768\n", true, QUALITY_AUTO},
		{"quality = auto\n", true, QUALITY_AUTO},
		{"quality = full\n", true, QUALITY_FULL},
		{"quality = fast\n", true, QUALITY_FAST},
		{"quality = Fast\n", false, QUALITY_AUTO},
		{"quality = low\n", false, QUALITY_AUTO},
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.text);
		GraphicsInitParameters *gip = load(c.text);
		// A file without the key means auto; values are case-sensitive, so "Fast" and "low" are
		// refused with a null result.
		ASSERT_EQ(gip != nullptr, c.ok);
		if(!gip) continue;
		EXPECT_EQ(gip->quality, c.level);
		// The origin is the fixed label, not the path that was actually read.
		EXPECT_STREQ(gip->quality_from, "quelmar.conf");
	}
	// Checked once after the loop, because the capture spans every case and only the refused ones
	// log the parse error.
	EXPECT_TRUE(cap.contains("error parsing config file"));
	remove(fname.c_str());

	// A context made by code, not from the file, draws the full picture.
	EXPECT_EQ(any_window_parameters(64, 48, false).quality, QUALITY_FULL);
	QualityLevel level;
	// Parsing a name and printing the level must give back the same word.
	EXPECT_TRUE(parse_quality("fast", &level));
	EXPECT_STREQ(quality_name(level), "fast");
}

}  // namespace
