// A plain RGB picture for charts: filled rectangles, points, straight
// lines and text set with FreeType, saved as PNG.
#ifndef RENDER_CANVAS_H_
#define RENDER_CANVAS_H_

#include <stdint.h>

#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

class Canvas {
public:
	// A w x h picture filled with colour bg (0xRRGGBB).
	Canvas(int w, int h, uint32_t bg);
	~Canvas();

	Canvas(const Canvas &) = delete;
	Canvas &operator=(const Canvas &) = delete;

	int width() const { return w; }
	int height() const { return h; }

	// Everything is clipped to the picture. Colours are 0xRRGGBB.
	void fill_rect(int x0, int y0, int x1, int y1, uint32_t col);  // [x0, x1) x [y0, y1)
	void point(int x, int y, uint32_t col);
	void line(int x0, int y0, int x1, int y1, uint32_t col);

	// Opens the font for text. Returns false when it cannot be opened;
	// text then draws nothing.
	bool open_font(const char *fname);
	// Draws text with its baseline at y, starting at x (align 0), centred
	// on x (align 1) or ending at x (align 2), px pixels high.
	void text(const char *str, int x, int y, int px, uint32_t col, int align = 0);
	// Width of the text in pixels at that size; 0 without a font.
	int text_width(const char *str, int px);

	// Returns false after a message naming the file on failure.
	bool save_png(const char *fname) const;

private:
	void blend(int x, int y, uint32_t col, int coverage);

	int w, h;
	std::vector<uint32_t> pixels;  // 0xAARRGGBB, top row first
	FT_LibraryRec_ *ft_lib;
	FT_FaceRec_ *ft_face;
};

#endif  // RENDER_CANVAS_H_
