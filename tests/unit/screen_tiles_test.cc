#include "quelmar/screen_tiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// How many of the rectangles cover each pixel of a width by height picture.
std::vector<int> coverage(const std::vector<ScreenRect> &rects, int width, int height)
{
	std::vector<int> count((size_t)width * height, 0);
	for(const ScreenRect &r : rects) {
		EXPECT_GE(r.x, 0);
		EXPECT_GE(r.y, 0);
		EXPECT_LE(r.x + r.w, width);
		EXPECT_LE(r.y + r.h, height);
		for(int y = r.y; y < r.y + r.h; y++) {
			for(int x = r.x; x < r.x + r.w; x++) count[(size_t)y * width + x]++;
		}
	}
	return count;
}

TEST(ScreenTiles, RectanglesCoverTheMarkedTilesEachOnce)
{
	// 100 by 70 in tiles of 16: the last column and row are cut short.
	ScreenTiles tiles(100, 70, 16);
	EXPECT_FALSE(tiles.any());
	tiles.mark(ScreenRect{20, 20, 5, 5}, 0);    // tile (1, 1)
	tiles.mark(ScreenRect{40, 5, 30, 40}, 0);   // columns 2 to 4, rows 0 to 2
	tiles.mark(ScreenRect{95, 65, 10, 10}, 0);  // the last two tiles of the top row, partly off the screen
	EXPECT_TRUE(tiles.any());
	EXPECT_FALSE(tiles.all());

	std::vector<int> count = coverage(tiles.rects(1), 100, 70);
	for(int y = 0; y < 70; y++) {
		for(int x = 0; x < 100; x++) {
			int c = x / 16, r = y / 16;
			bool marked = (c == 1 && r == 1) || (c >= 2 && c <= 4 && r <= 2) || (c >= 5 && r == 4);
			ASSERT_EQ(count[(size_t)y * 100 + x], marked ? 1 : 0) << "pixel " << x << "," << y;
		}
	}
}

TEST(ScreenTiles, AMarginGrowsTheRectangleAndTheScreenClipsIt)
{
	ScreenTiles tiles(64, 64, 8);
	tiles.mark(ScreenRect{30, 30, 2, 2}, 9);  // 21..40 each way: tiles 2 to 5
	std::vector<int> count = coverage(tiles.rects(1), 64, 64);
	EXPECT_EQ(count[(size_t)16 * 64 + 16], 1);
	EXPECT_EQ(count[(size_t)47 * 64 + 47], 1);
	EXPECT_EQ(count[(size_t)15 * 64 + 30], 0);
	EXPECT_EQ(count[(size_t)30 * 64 + 48], 0);

	ScreenTiles edge(64, 64, 8);
	edge.mark(ScreenRect{-50, -50, 10, 10}, 0);  // wholly off the screen
	edge.mark(ScreenRect{10, 10, 0, 5}, 4);       // empty
	EXPECT_FALSE(edge.any());
	EXPECT_TRUE(edge.rects(1).empty());
	edge.mark_all();
	EXPECT_TRUE(edge.all());
	ASSERT_EQ(edge.rects(1).size(), 1u);  // rows with the same run merge
}

TEST(ScreenTiles, ASmallerPictureRoundsTheTilesOutwards)
{
	// 50 by 30 shrunk by 4 is 13 by 8; tiles of 10 do not fall on its pixels.
	ScreenTiles tiles(50, 30, 10);
	tiles.mark(ScreenRect{10, 10, 1, 1}, 0);  // pixels 10..19 each way
	tiles.mark(ScreenRect{45, 25, 1, 1}, 0);  // the last tile, 40..49 by 20..29
	std::vector<int> count = coverage(tiles.rects(4), 13, 8);
	// 10..19 covers small pixels 2 (8..11) to 4 (16..19).
	for(int i = 2; i <= 4; i++) EXPECT_GE(count[(size_t)i * 13 + i], 1);
	EXPECT_EQ(count[(size_t)1 * 13 + 1], 0);
	EXPECT_EQ(count[(size_t)5 * 13 + 5], 0);
	// The last small pixel, 48..51, holds the screen's last column.
	EXPECT_GE(count[(size_t)7 * 13 + 12], 1);
}

}  // namespace
