/*
 * Draws into an ARGB array in memory and puts it on screen. fill and text blend into argb.
 * canvas_to_texture copies the rows into a power-of-two texture. draw_canvas_texture and
 * draw_window_rect pass window-pixel rectangles to dsys::overlay as fractions of the window size.
 */
#include "director/pixel_canvas.h"

#include <algorithm>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "director/ui_font.h"
#include "dsys/fx.h"
#include "quelmar/gfx_context.h"
#include "quelmar/render_state.h"
#include "quelmar/texman.h"
#include "quelmar/texture.h"

namespace {


// Fetched again by open_font before each text call.
FT_Face face;

bool open_font()
{
	face = director_font();
	return face != 0;
}

// over's alpha is scaled by cover; 0xc0101018 at full cover on a cleared pixel gives alpha 192 and
// red 16*192/255=12.
uint32_t blend(uint32_t under, uint32_t over, unsigned cover)
{
	unsigned a = (over >> 24) * cover / 255;
	if(a == 0) return under;
	unsigned ua = under >> 24;
	uint32_t out = 0;
	for(int k = 0; k < 3; k++) {
		int sh = 16 - 8 * k;
		unsigned o = (over >> sh) & 0xff, u = (under >> sh) & 0xff;
		out |= ((o * a + u * (255 - a)) / 255) << sh;
	}
	unsigned oa = a + ua * (255 - a) / 255;
	return out | oa << 24;
}

// 640 gives 1024; 0 or 1 give 1.
int pow2_at_least(int n)
{
	int p = 1;
	while(p < n) p *= 2;
	return p;
}

}  // namespace

void PixelCanvas::reset(int w, int h)
{
	width = w;
	height = h;
	argb.assign((size_t)w * h, 0);
}

void PixelCanvas::fill(int x0, int y0, int x1, int y1, uint32_t c)
{
	// After clipping, an empty or inverted rectangle draws nothing.
	x0 = std::max(x0, 0);
	y0 = std::max(y0, 0);
	x1 = std::min(x1, width);
	y1 = std::min(y1, height);
	for(int y = y0; y < y1; y++) {
		uint32_t *row = &argb[(size_t)y * width];
		for(int x = x0; x < x1; x++) row[x] = blend(row[x], c, 255);
	}
}

int PixelCanvas::text(int x, int y, int px, const std::string &s, uint32_t rgb)
{
	if(!open_font()) return x;
	FT_Set_Pixel_Sizes(face, 0, px);
	// 13 px text has its baseline 10 rows below y.
	int baseline = y + px * 4 / 5;
	for(char ch : s) {
		// Each byte counts as one character; one that fails to load is skipped without moving the
		// pen.
		if(FT_Load_Char(face, (unsigned char)ch, FT_LOAD_RENDER)) continue;
		FT_GlyphSlot g = face->glyph;
		for(unsigned r = 0; r < g->bitmap.rows; r++) {
			int py = baseline - g->bitmap_top + (int)r;
			if(py < 0 || py >= height) continue;
			for(unsigned c = 0; c < g->bitmap.width; c++) {
				int pxl = x + g->bitmap_left + (int)c;
				if(pxl < 0 || pxl >= width) continue;
				// Rows step by pitch, and each byte is coverage that scales the opaque colour's
				// alpha.
				unsigned cover = g->bitmap.buffer[r * g->bitmap.pitch + c];
				if(!cover) continue;
				uint32_t &p = argb[(size_t)py * width + pxl];
				p = blend(p, 0xff000000u | rgb, cover);
			}
		}
		// The advance is 26.6 fixed point; shifting by 6 gives whole pixels.
		x += (int)(g->advance.x >> 6);
	}
	return x;
}

int PixelCanvas::text_width(int px, const std::string &s)
{
	if(!open_font()) return 0;
	FT_Set_Pixel_Sizes(face, 0, px);
	int w = 0;
	for(char ch : s) {
		// Only the advance is needed, and the same characters are skipped as in text, so measured
		// and drawn widths agree.
		if(FT_Load_Char(face, (unsigned char)ch, FT_LOAD_DEFAULT)) continue;
		w += (int)(face->glyph->advance.x >> 6);
	}
	return w;
}

Texture *canvas_to_texture(const PixelCanvas &canvas, Texture *tex)
{
	int tw = pow2_at_least(std::max(canvas.width, 1)), th = pow2_at_least(std::max(canvas.height, 1));
	if(tex && (tex->buffer.width != tw || tex->buffer.height != th)) free_canvas_texture(&tex);
	if(!tex) tex = new Texture(tw, th, TEX_DIM_2D);
	Buffer<unsigned int> pixels;
	pixels.width = tw;
	pixels.height = th;
	// Zero-filled, so the padding past the canvas is see-through.
	pixels.data = new unsigned int[(size_t)tw * th]();
	for(int y = 0; y < canvas.height; y++) {
		// Copied row by row because texture rows are tw wide, not canvas.width.
		std::copy(&canvas.argb[(size_t)y * canvas.width], &canvas.argb[(size_t)y * canvas.width] + canvas.width,
				pixels.data + (size_t)y * tw);
	}
	tex->set_pixel_data(pixels);
	// A texel a pixel: nearest is exact, and cheaper for a software renderer.
	set_texture_read_filter(tex, GL_NEAREST);
	return tex;
}

void draw_canvas_texture(const Texture *tex, int x, int y)
{
	const GraphicsInitParameters *gp = get_graphics_init_parameters();
	if(!tex || gp->x <= 0 || gp->y <= 0) return;
	Vector2 start((float)x / gp->x, (float)y / gp->y);
	// The far corner uses the texture's padded size, so each texel covers one window pixel.
	Vector2 end((float)(x + tex->buffer.width) / gp->x, (float)(y + tex->buffer.height) / gp->y);
	dsys::overlay((Texture*)tex, start, end, Color(1, 1, 1, 1), 0, true);
}

void draw_window_rect(int x0, int y0, int x1, int y1, uint32_t c)
{
	const GraphicsInitParameters *gp = get_graphics_init_parameters();
	if(gp->x <= 0 || gp->y <= 0) return;
	Color col(((c >> 16) & 0xff) / 255.0f, ((c >> 8) & 0xff) / 255.0f, (c & 0xff) / 255.0f, (c >> 24) / 255.0f);
	dsys::overlay(0, Vector2((float)x0 / gp->x, (float)y0 / gp->y), Vector2((float)x1 / gp->x, (float)y1 / gp->y),
			col, 0, true);
}

void free_canvas_texture(Texture **tex)
{
	// Nulls the pointer after deleting, so the next canvas_to_texture makes a new texture.
	if(!*tex) return;
	delete_texture(*tex);
	delete *tex;
	*tex = 0;
}
