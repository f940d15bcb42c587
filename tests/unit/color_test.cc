/*
 * Unit tests for the colour type: a generic clamp, component clamping on construction, saturating
 * arithmetic, packing into 32-, 16- and 15-bit integers, nearest palette lookup and stream output.
 * Each test builds colours from literal components and compares them with hand-computed results,
 * so the expected values double as worked examples of the clamping and truncation rules.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <sstream>

#include "gfx/color.h"

namespace {

TEST(Color, ClampTemplate)
{
	EXPECT_EQ(clamp(2.0f, 0.0f, 1.0f), 1.0f);
	EXPECT_EQ(clamp(-1.0f, 0.0f, 1.0f), 0.0f);
	EXPECT_EQ(clamp(0.25f, 0.0f, 1.0f), 0.25f);
	EXPECT_EQ(clamp(NAN, 0.0f, 1.0f), 0.0f);  // compares false both ways
	// The template also works on ints: 7 is cut down to the upper bound 5.
	EXPECT_EQ(clamp(7, 0, 5), 5);
}

TEST(Color, ConstructionClamps)
{
	EXPECT_EQ(Color(2, -1, 0.5f, 1), Color(1, 0, 0.5f, 1));
	Color c(2, -1, 0.5f, 3);
	EXPECT_EQ(c.r, 1.0f);
	EXPECT_EQ(c.g, 0.0f);
	// Alpha is clamped like the colour channels: 3 becomes 1.
	EXPECT_EQ(c.a, 1.0f);
	// A single value makes an opaque grey, clamped like the rest; the default colour is opaque
	// black.
	EXPECT_EQ(Color(0.5f), Color(0.5f, 0.5f, 0.5f, 1));
	EXPECT_EQ(Color(4.0f), Color(1, 1, 1, 1));
	EXPECT_EQ(Color(), Color(0, 0, 0, 1));
}

TEST(Color, ArithmeticSaturates)
{
	// Each channel saturates at 1, alpha included: 0.8 + 0.5 and 0.5 + 0.75 both end at 1.
	EXPECT_EQ(Color(0.8f, 0.8f, 0.8f, 0.5f) + Color(0.5f, 0.5f, 0.5f, 0.75f), Color(1, 1, 1, 1));
	EXPECT_EQ(Color(0.25f, 0.5f, 1, 1) - Color(0.5f, 0.25f, 0, 0.5f), Color(0, 0.25f, 1, 0.5f));
	EXPECT_EQ(Color(0.5f, 1, 0, 1) * Color(0.5f, 0.5f, 1, 0.5f), Color(0.25f, 0.5f, 0, 0.5f));
	// Scaling by a number leaves alpha alone.
	EXPECT_EQ(Color(1, 0.5f, 0.25f, 0.5f) * 2, Color(1, 1, 0.5f, 0.5f));
	EXPECT_EQ(2.0f * Color(1, 0.5f, 0.25f, 0.5f), Color(1, 1, 0.5f, 0.5f));
	// A negative factor drives the colour channels to 0 while alpha stays at 0.5.
	EXPECT_EQ(Color(1, 0.5f, 0.25f, 0.5f) * -1.0f, Color(0, 0, 0, 0.5f));

	Color c(0.5f, 0.5f, 0.5f, 0.5f);
	c += Color(0.75f, 0, 0, 0);
	c -= Color(0, 0.75f, 0, 0);
	c *= 2.0f;
	// Trace: += gives r 1.25, clamped to 1; -= gives g 0.5 - 0.75, clamped to 0; *= 2 leaves r at
	// 1, turns b into 1 and keeps alpha at 0.5.
	EXPECT_EQ(c, Color(1, 0, 1, 0.5f));
	c *= Color(0.5f, 1, 0.25f, 1);
	EXPECT_EQ(c, Color(0.5f, 0, 0.25f, 0.5f));
}

TEST(Color, Packing)
{
	struct Case {
		Color c;
		uint32_t p32;
		uint16_t p16, p15;
	} cases[] = {
		{Color(1, 1, 1, 1), 0xFFFFFFFFu, 0xFFFF, 0x7FFF},
		{Color(1, 0, 0, 1), 0xFFFF0000u, 0xF800, 0x7C00},
		{Color(0, 1, 0, 1), 0xFF00FF00u, 0x07E0, 0x03E0},
		{Color(0, 0, 1, 0), 0x000000FFu, 0x001F, 0x001F},
		// Truncation, not rounding.
		{Color(0.5f, 0.25f, 0.999f, 0.5f), 0x7F7F3FFEu, (15 << 11) | (15 << 5) | 30, (15 << 10) | (7 << 5) | 30},
	};
	// Worked numbers for the last row: 0.5 * 255 = 127.5 gives 0x7F and 0.999 * 255 = 254.7 gives
	// 0xFE; with 5 bits 0.5 * 31 = 15.5 gives 15, and the 15-bit green 0.25 * 31 = 7.75 gives 7.
	for(const Case &c : cases) {
		EXPECT_EQ(c.c.get_packed32(), c.p32) << std::hex << c.p32;
		EXPECT_EQ(c.c.get_packed16(), c.p16) << std::hex << c.p16;
		EXPECT_EQ(c.c.get_packed15(), c.p15) << std::hex << c.p15;
	}
}

TEST(Color, NearestPaletteEntry)
{
	unsigned char entries[256][3];
	const unsigned char *palette[256];
	for(int i = 0; i < 256; i++) {
		entries[i][0] = entries[i][1] = entries[i][2] = (unsigned char)i;  // grey ramp
		palette[i] = entries[i];
	}
	EXPECT_EQ(match_nearest8(Color(0.0f), palette), 0);
	EXPECT_EQ(match_nearest8(Color(1.0f), palette), 255);
	// The member function and the free function are checked on the same grey ramp; 100 / 255 lands
	// exactly on entry 100.
	EXPECT_EQ(Color(100 / 255.0f).get_nearest8(palette), 100);

	// Two identical best entries: the lower index wins.
	entries[10][0] = 255, entries[10][1] = 0, entries[10][2] = 0;
	entries[200][0] = 255, entries[200][1] = 0, entries[200][2] = 0;
	// Both red entries are equally far from the colour, so only the index order decides.
	EXPECT_EQ(match_nearest8(Color(0.9f, 0.1f, 0.0f, 1.0f), palette), 10);
}

TEST(Color, StreamOutput)
{
	std::ostringstream out;
	out << Color(1, 0.5f, 0, 0.25f);
	// Components print in r, g, b, a order without trailing zeros.
	EXPECT_EQ(out.str(), "(1, 0.5, 0, 0.25)");
}

}  // namespace
