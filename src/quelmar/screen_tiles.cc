/*
 * Keeps one flag per square tile of the screen and converts between pixel rectangles and marked
 * tiles. The constructor rounds the screen up to whole tiles. mark and mark_all set flags, any and
 * all test them, and rects joins the marked tiles into rectangles, scaled down when asked. The
 * shown code never clears a flag.
 */
#include "quelmar/screen_tiles.h"

#include <algorithm>

// Negative sizes clamp to 0 and the tile to at least 1, so the divisions below never divide by
// zero.
ScreenTiles::ScreenTiles(int width, int height, int tile_size)
	: width(std::max(width, 0)), height(std::max(height, 0)), tile(std::max(tile_size, 1))
{
	// Partial tiles count: 1000 pixels in 64-pixel tiles give (1000 + 63) / 64 = 16 columns, the
	// last covering 40 pixels.
	cols = (this->width + tile - 1) / tile;
	rows = (this->height + tile - 1) / tile;
	marked.assign((size_t)cols * rows, false);
}

void ScreenTiles::mark(const ScreenRect &rect, int margin)
{
	if(rect.w <= 0 || rect.h <= 0) return;
	int x0 = std::max(rect.x - margin, 0), y0 = std::max(rect.y - margin, 0);
	// Clipping comes before the tile indices, keeping r and c inside the grid; x1 and y1 are
	// exclusive, hence the - 1 below.
	int x1 = std::min(rect.x + rect.w + margin, width), y1 = std::min(rect.y + rect.h + margin, height);
	if(x1 <= x0 || y1 <= y0) return;
	for(int r = y0 / tile; r <= (y1 - 1) / tile; r++) {
		for(int c = x0 / tile; c <= (x1 - 1) / tile; c++) marked[(size_t)r * cols + c] = true;
	}
}

void ScreenTiles::mark_all()
{
	std::fill(marked.begin(), marked.end(), true);
}

bool ScreenTiles::any() const
{
	return std::find(marked.begin(), marked.end(), true) != marked.end();
}

bool ScreenTiles::all() const
{
	return std::find(marked.begin(), marked.end(), false) == marked.end();
}

std::vector<ScreenRect> ScreenTiles::rects(int shrink) const
{
	if(shrink < 1) shrink = 1;
	// Runs of marked tiles along each row; a run with the same ends as one
	// in the row below grows that one upwards instead.
	struct Run {
		int c0, c1, r0, r1;  // columns c0..c1-1, rows r0..r1-1
	};
	std::vector<Run> done, open;
	for(int r = 0; r < rows; r++) {
		std::vector<Run> next;
		for(int c = 0; c < cols;) {
			if(!marked[(size_t)r * cols + c]) {
				c++;
				continue;
			}
			int end = c;
			while(end < cols && marked[(size_t)r * cols + end]) end++;
			Run run = {c, end, r, r + 1};
			// Only an open run with exactly the same columns is extended; one differing at either
			// end starts a new rectangle.
			for(Run &o : open) {
				if(o.c0 == c && o.c1 == end) {
					run.r0 = o.r0;
					o.c0 = o.c1 = -1;  // carried on in this row
				}
			}
			next.push_back(run);
			c = end;
		}
		for(const Run &o : open) {
			if(o.c0 >= 0) done.push_back(o);
		}
		open.swap(next);
	}
	// Runs still open after the top row are finished too.
	done.insert(done.end(), open.begin(), open.end());

	int sw = (width + shrink - 1) / shrink, sh = (height + shrink - 1) / shrink;
	std::vector<ScreenRect> out;
	out.reserve(done.size());
	for(const Run &run : done) {
		int x0 = run.c0 * tile / shrink, y0 = run.r0 * tile / shrink;
		// Starts round down and ends round up: with tile 64, shrink 4 and width 1000, a run over
		// column 15 gives x0 = 960 / 4 = 240 and x1 = min((1000 + 3) / 4, 250) = 250.
		int x1 = std::min((std::min(run.c1 * tile, width) + shrink - 1) / shrink, sw);
		int y1 = std::min((std::min(run.r1 * tile, height) + shrink - 1) / shrink, sh);
		out.push_back(ScreenRect{x0, y0, x1 - x0, y1 - y0});
	}
	return out;
}
