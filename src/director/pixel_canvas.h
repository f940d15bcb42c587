// A picture drawn in memory for the director's overlays: rectangles
// blended over it and single lines of text in DejaVu Sans through
// FreeType, then handed to a texture. Rows run from the top. Without the
// font, text draws nothing and measures 0.
#ifndef DIRECTOR_PIXEL_CANVAS_H_
#define DIRECTOR_PIXEL_CANVAS_H_

#include <stdint.h>

#include <string>
#include <vector>

class Texture;

struct PixelCanvas {
	int width = 0, height = 0;
	std::vector<uint32_t> argb;  // 0xAARRGGBB, top row first

	// Sized and cleared to see-through black.
	void reset(int w, int h);
	// Blends argb over the rectangle [x0, x1) x [y0, y1), clipped.
	void fill(int x0, int y0, int x1, int y1, uint32_t argb);
	// Text of px pixels with its top at y; returns where its pen stopped.
	int text(int x, int y, int px, const std::string &s, uint32_t rgb);
	// The width text of px pixels takes.
	int text_width(int px, const std::string &s);
};

// Puts the canvas into the texture's top-left corner (the texture is made,
// or made again, in powers of two at least as large) and returns it.
Texture *canvas_to_texture(const PixelCanvas &canvas, Texture *tex);
// Draws the canvas's texture with its top-left pixel at window pixel (x,
// y), a texel a pixel.
void draw_canvas_texture(const Texture *tex, int x, int y);
// Draws a rectangle of window pixels in argb.
void draw_window_rect(int x0, int y0, int x1, int y1, uint32_t argb);
void free_canvas_texture(Texture **tex);

#endif  // DIRECTOR_PIXEL_CANVAS_H_
