// The parts of the screen a pass needs to draw, kept as a grid of square
// tiles: rectangles mark tiles, and a few rectangles covering exactly the
// marked tiles come back out, for the pass to scissor itself to. Pixel
// rectangles are (x, y, width, height) with y from the bottom, as OpenGL
// takes them.
#ifndef QUELMAR_SCREEN_TILES_H_
#define QUELMAR_SCREEN_TILES_H_

#include <vector>

struct ScreenRect {
	int x, y, w, h;
};

class ScreenTiles {
public:
	// A width by height screen in tiles of tile_size pixels; none marked.
	ScreenTiles(int width, int height, int tile_size);

	// Marks every tile the rectangle touches, grown by margin pixels on
	// each side; what lies off the screen is left out.
	void mark(const ScreenRect &rect, int margin);
	void mark_all();
	bool any() const;
	bool all() const;

	// Rectangles covering the marked tiles, every tile once, on a picture
	// shrink times smaller each way (1 for the screen itself). A tile's
	// edges there round outwards, so that neighbouring rectangles may share
	// a row or column of pixels but none of a marked tile is missed.
	std::vector<ScreenRect> rects(int shrink) const;

private:
	int width, height, tile;
	int cols, rows;
	std::vector<bool> marked;  // row by row from the bottom
};

#endif  // QUELMAR_SCREEN_TILES_H_
