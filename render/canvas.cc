/*
 * A fixed-size picture kept as 0xAARRGGBB words, with alpha forced to ff on every write, and
 * drawing calls that clip to the picture's bounds. Text needs open_font first; the FreeType
 * library and face are created lazily and kept on the canvas. text_width and text each set the
 * pixel size on the shared face before use. The destructor releases the face before the library
 * that made it.
 */
#include "canvas.h"

#include <stdlib.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "image_write.h"

// Every pixel starts as the background with full alpha.
Canvas::Canvas(int w, int h, uint32_t bg)
	: w(w), h(h), pixels((size_t)w * h, 0xff000000 | bg), ft_lib(0), ft_face(0)
{
}

Canvas::~Canvas()
{
	if(ft_face) FT_Done_Face(ft_face);
	if(ft_lib) FT_Done_FreeType(ft_lib);
}

void Canvas::fill_rect(int x0, int y0, int x1, int y1, uint32_t col)
{
	// Clips the half-open rectangle; when nothing is left, x0 >= x1 or y0 >= y1 and the loops draw
	// nothing.
	if(x0 < 0) x0 = 0;
	if(y0 < 0) y0 = 0;
	if(x1 > w) x1 = w;
	if(y1 > h) y1 = h;
	for(int y = y0; y < y1; y++) {
		for(int x = x0; x < x1; x++) {
			pixels[(size_t)y * w + x] = 0xff000000 | col;
		}
	}
}

void Canvas::point(int x, int y, uint32_t col)
{
	if(x >= 0 && y >= 0 && x < w && y < h) {
		pixels[(size_t)y * w + x] = 0xff000000 | col;
	}
}

void Canvas::line(int x0, int y0, int x1, int y1, uint32_t col)
{
	// Bresenham's walk, one pixel per step.
	int dx = abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
	int dy = -abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
	// err holds the running error of both axes; comparing 2 * err with dy and dx decides whether a
	// step moves in x, y or both. Each pixel goes through point, so parts of the line outside the
	// picture are walked but not drawn.
	int err = dx + dy;
	for(;;) {
		point(x0, y0, col);
		if(x0 == x1 && y0 == y1) break;
		int e2 = 2 * err;
		if(e2 >= dy) {
			err += dy;
			x0 += sx;
		}
		if(e2 <= dx) {
			err += dx;
			y0 += sy;
		}
	}
}

bool Canvas::open_font(const char *fname)
{
	// The library is made once and kept; a later call reuses it and replaces only the face.
	if(!ft_lib && FT_Init_FreeType(&ft_lib) != 0) {
		ft_lib = 0;
		return false;
	}
	if(ft_face) {
		FT_Done_Face(ft_face);
		ft_face = 0;
	}
	if(FT_New_Face(ft_lib, fname, 0, &ft_face) != 0) {
		ft_face = 0;
		return false;
	}
	return true;
}

int Canvas::text_width(const char *str, int px)
{
	if(!ft_face || FT_Set_Pixel_Sizes(ft_face, 0, px) != 0) return 0;
	long adv = 0;
	for(const char *p = str; *p; p++) {
		// Characters are taken one byte at a time as codes 0 to 255; a glyph that fails to load
		// adds no width.
		if(FT_Load_Char(ft_face, (unsigned char)*p, FT_LOAD_DEFAULT) == 0) {
			adv += ft_face->glyph->advance.x;
		}
	}
	// Advances are 26.6 fixed point: an advance of 640 is 10 pixels.
	return (int)(adv >> 6);
}

void Canvas::text(const char *str, int x, int y, int px, uint32_t col, int align)
{
	if(!ft_face) return;
	if(align) {
		int tw = text_width(str, px);
		// Centred text starts half its width to the left, right-aligned text its whole width.
		x -= align == 1 ? tw / 2 : tw;
	}
	// The size is set here too, because with align 0 text_width is not called.
	if(FT_Set_Pixel_Sizes(ft_face, 0, px) != 0) return;

	// The pen stays in 26.6 units, so fractional advances add up before rounding to a pixel.
	long pen = (long)x << 6;
	for(const char *p = str; *p; p++) {
		if(FT_Load_Char(ft_face, (unsigned char)*p, FT_LOAD_RENDER) != 0) continue;
		FT_GlyphSlot g = ft_face->glyph;
		int gx = (int)(pen >> 6) + g->bitmap_left;
		// bitmap_top is the glyph's height above the baseline, so its top row lies that far above
		// y.
		int gy = y - g->bitmap_top;
		for(unsigned int row = 0; row < g->bitmap.rows; row++) {
			const unsigned char *src = g->bitmap.buffer + row * g->bitmap.pitch;
			for(unsigned int c = 0; c < g->bitmap.width; c++) {
				blend(gx + (int)c, gy + (int)row, col, src[c]);
			}
		}
		pen += g->advance.x;
	}
}

void Canvas::blend(int x, int y, uint32_t col, int coverage)
{
	if(coverage <= 0 || x < 0 || y < 0 || x >= w || y >= h) return;
	uint32_t &dst = pixels[(size_t)y * w + x];
	uint32_t out = 0xff000000;
	for(int shift = 0; shift < 24; shift += 8) {
		int d = (dst >> shift) & 0xff, s = (col >> shift) & 0xff;
		// Each colour byte is mixed by coverage out of 255: destination 0, source 255 and coverage
		// 128 give 128.
		out |= (uint32_t)(d + (s - d) * coverage / 255) << shift;
	}
	dst = out;
}

bool Canvas::save_png(const char *fname) const
{
	return write_png(fname, w, h, pixels.data(), false);
}
