// The exactness rules for the video mode obtained from SDL.
#include <gtest/gtest.h>

#include "fxwt/video_mode.h"
#include "quelmar/gfx_context.h"

using namespace fxwt;

namespace {

TEST(VideoModeTest, ChannelSizesOnlyFor16And32Bits)
{
	ChannelBits bits;
	ASSERT_TRUE(channel_bits_for_bpp(16, &bits));
	EXPECT_EQ(bits.r, 5);
	EXPECT_EQ(bits.g, 6);
	EXPECT_EQ(bits.b, 5);
	ASSERT_TRUE(channel_bits_for_bpp(32, &bits));
	EXPECT_EQ(bits.r + bits.g + bits.b, 24);
	// A 24-bit desktop cannot be asked for.
	EXPECT_FALSE(channel_bits_for_bpp(24, &bits));
	EXPECT_FALSE(channel_bits_for_bpp(8, &bits));
}

TEST(VideoModeTest, ColourFailsOnlyWhenEveryChannelIsOffByTwo)
{
	struct Case {
		ChannelBits req, got;
		bool match;
	} cases[] = {
		{{5, 6, 5}, {5, 6, 5}, true},
		{{5, 6, 5}, {8, 8, 8}, false},  // 16-bit request, 24-bit context
		{{8, 8, 8}, {5, 6, 5}, false},
		{{8, 8, 8}, {6, 6, 6}, false},
		{{8, 8, 8}, {6, 7, 6}, true},   // one channel within a bit is enough
		{{5, 6, 5}, {4, 6, 4}, true},
		{{8, 8, 8}, {10, 10, 10}, false},
	};
	for(const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.got.r << c.got.g << c.got.b << " for "
				<< c.req.r << c.req.g << c.req.b);
		EXPECT_EQ(color_bits_match(c.req, c.got), c.match);
	}
}

TEST(VideoModeTest, DepthTakes24And32ForOneAnother)
{
	EXPECT_TRUE(depth_bits_match(24, 24));
	EXPECT_TRUE(depth_bits_match(32, 24));
	EXPECT_TRUE(depth_bits_match(24, 32));
	EXPECT_FALSE(depth_bits_match(16, 24));
	EXPECT_FALSE(depth_bits_match(24, 16));
	EXPECT_FALSE(depth_bits_match(32, 16));

	EXPECT_TRUE(stencil_bits_match(8, 8));
	EXPECT_FALSE(stencil_bits_match(8, 0));
	EXPECT_FALSE(stencil_bits_match(0, 8));
}

TEST(VideoModeTest, OnlyA32BitDepthRequestIsLoweredForTheRetry)
{
	EXPECT_EQ(fallback_depth_bits(32), 24);
	EXPECT_EQ(fallback_depth_bits(24), 24);
	EXPECT_EQ(fallback_depth_bits(16), 16);
}

TEST(VideoModeTest, ChecksRunInOrderAndDontCareSkipsThem)
{
	const ChannelBits c565 = {5, 6, 5}, c888 = {8, 8, 8};
	// Everything wrong: the colour is reported first, then depth, then stencil.
	EXPECT_EQ(check_video_mode(0, c565, 16, 8, c888, 24, 0), VMODE_BAD_COLOR);
	EXPECT_EQ(check_video_mode(DONT_CARE_BPP, c565, 16, 8, c888, 24, 0), VMODE_BAD_DEPTH);
	EXPECT_EQ(check_video_mode(DONT_CARE_BPP | DONT_CARE_DEPTH, c565, 16, 8, c888, 24, 0),
			VMODE_BAD_STENCIL);
	EXPECT_EQ(check_video_mode(DONT_CARE_BPP | DONT_CARE_DEPTH | DONT_CARE_STENCIL,
				c565, 16, 8, c888, 24, 0), VMODE_OK);
	// A 32-bit depth request satisfied by the 24-bit fallback.
	EXPECT_EQ(check_video_mode(0, c888, 32, 8, c888, 24, 8), VMODE_OK);
	EXPECT_EQ(check_video_mode(0, c565, 16, 8, c565, 16, 8), VMODE_OK);
}

}  // namespace
