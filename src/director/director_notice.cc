#include "director/director_notice.h"

#include <math.h>
#include <string.h>

#include <map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "director/frame_strip.h"
#include "director/ui_font.h"
#include "dsys/fx.h"
#include "quelmar/gfx_context.h"
#include "quelmar/texman.h"
#include "quelmar/texture.h"

namespace {

const int max_lines = 2;

std::map<std::string, std::string> problems;  // by file
std::vector<std::string> order;               // files with a problem, latest last
std::string shown;

// The picture of the shown text and what it was made from.
Texture *picture;
std::string pictured;
int picture_frame_h;
int text_w, text_h;  // the part of the picture the text box covers

FT_Face face;

bool open_font()
{
	face = director_font();
	return face != 0;
}

int pow2_at_least(int n)
{
	int p = 1;
	while(p < n) p *= 2;
	return p;
}

// Splits text into at most max_lines lines of at most width pixels; the
// last line ends in "..." when text is longer.
std::vector<std::string> wrap(const std::string &text, int width)
{
	std::vector<std::string> lines(1);
	int pen = 0;
	for(size_t i = 0; i < text.size(); i++) {
		unsigned char c = (unsigned char)text[i];
		if(c == '\n') c = ' ';
		if(FT_Load_Char(face, c, FT_LOAD_DEFAULT)) continue;
		int adv = (int)(face->glyph->advance.x >> 6);
		if(pen + adv > width) {
			if((int)lines.size() == max_lines) {
				std::string &last = lines.back();
				last.resize(last.size() > 3 ? last.size() - 3 : 0);
				last += "...";
				return lines;
			}
			lines.push_back(std::string());
			pen = 0;
		}
		lines.back() += (char)c;
		pen += adv;
	}
	return lines;
}

// Draws the text, white on a dark box, into a picture for a frame h
// pixels tall and w wide.
void make_picture(const std::string &text, int w, int h)
{
	int px = h / 40 > 12 ? h / 40 : 12;
	FT_Set_Pixel_Sizes(face, 0, px);
	int pad = px / 2;
	int line_h = px * 5 / 4;
	std::vector<std::string> lines = wrap(text, w - 4 * pad);
	text_w = w - 2 * pad;
	text_h = (int)lines.size() * line_h + pad;
	int tw = pow2_at_least(text_w), th = pow2_at_least(text_h);
	if(picture && (picture->buffer.width != tw || picture->buffer.height != th)) {
		delete_texture(picture);
		delete picture;
		picture = 0;
	}
	if(!picture) picture = new Texture(tw, th, TEX_DIM_2D);

	Buffer<unsigned int> pixels;
	pixels.width = tw;
	pixels.height = th;
	pixels.data = new unsigned int[(size_t)tw * th];
	for(int i = 0; i < tw * th; i++) pixels.data[i] = 0;
	for(int y = 0; y < text_h; y++) {
		for(int x = 0; x < text_w; x++) pixels.data[y * tw + x] = 0xc0200000u;  // dark red box
	}
	for(size_t l = 0; l < lines.size(); l++) {
		int pen = pad;
		int baseline = pad / 2 + (int)(l + 1) * line_h - px / 4;
		for(char ch : lines[l]) {
			if(FT_Load_Char(face, (unsigned char)ch, FT_LOAD_RENDER)) continue;
			FT_GlyphSlot g = face->glyph;
			for(unsigned r = 0; r < g->bitmap.rows; r++) {
				int y = baseline - g->bitmap_top + (int)r;
				if(y < 0 || y >= text_h) continue;
				for(unsigned c = 0; c < g->bitmap.width; c++) {
					int x = pen + g->bitmap_left + (int)c;
					if(x < 0 || x >= text_w) continue;
					unsigned a = g->bitmap.buffer[r * g->bitmap.pitch + c];
					if(!a) continue;
					unsigned &p = pixels.data[y * tw + x];
					// White over the box, by the glyph's coverage.
					unsigned red = 0x20 + (0xff - 0x20) * a / 255;
					unsigned grey = 0xff * a / 255;
					unsigned alpha = 0xc0 + (0xff - 0xc0) * a / 255;
					p = alpha << 24 | red << 16 | grey << 8 | grey;
				}
			}
			pen += (int)(g->advance.x >> 6);
		}
	}
	picture->set_pixel_data(pixels);
	pictured = text;
	picture_frame_h = h;
}

void choose_shown()
{
	shown = order.empty() ? "" : problems[order.back()];
}

}  // namespace

void notice_file(const std::string &path, const std::string &problem)
{
	for(size_t i = 0; i < order.size(); i++) {
		if(order[i] == path) {
			order.erase(order.begin() + i);
			break;
		}
	}
	if(problem.empty()) {
		problems.erase(path);
	} else {
		problems[path] = problem;
		order.push_back(path);
	}
	choose_shown();
}

bool notice_has(const std::string &path)
{
	return problems.count(path) != 0;
}

const std::string &notice_text()
{
	return shown;
}

void notice_draw()
{
	if(shown.empty() || !open_font()) return;
	const GraphicsInitParameters *gp = get_graphics_init_parameters();
	if(gp->x <= 0 || gp->y <= 0) return;
	if(!picture || pictured != shown || picture_frame_h != gp->y) make_picture(shown, gp->x, gp->y);
	// The picture's top rows hold the text: placed at the frame's top, a
	// texel a pixel, below the frame-time strip when that is shown.
	float x0 = (float)(gp->x - text_w) / 2 / gp->x;
	float y0 = (float)frame_strip_height() / gp->y + 0.01f;
	Vector2 start(x0, y0);
	Vector2 end(x0 + (float)picture->buffer.width / gp->x, y0 + (float)picture->buffer.height / gp->y);
	dsys::overlay(picture, start, end, Color(1, 1, 1, 1), 0, true);
}

void notice_release()
{
	if(picture) {
		delete_texture(picture);
		delete picture;
		picture = 0;
	}
	pictured.clear();
}
