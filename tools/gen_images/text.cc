/*
 * Wraps one FreeType library and face to measure strings and draw them as coverage into a Plane.
 * open must succeed, then set_size, before the other calls, which all use the face's current size.
 * measure and draw step the pen the same way, with kerning between glyph pairs, the unhinted
 * linear advance and tracking, so draw_centred can centre on measure's width.
 */
#include "text.h"

#include <math.h>
#include <stdio.h>

#include <ft2build.h>
#include FT_FREETYPE_H

Font::Font()
	: lib(0), face(0), tracking(0.0f)
{
}

Font::~Font()
{
	if(face) FT_Done_Face(face);
	if(lib) FT_Done_FreeType(lib);
}

bool Font::open(const std::string &path)
{
	// The library is created once and kept across reopens; a failed init leaves lib null so a
	// later open tries again.
	if(!lib && FT_Init_FreeType(&lib) != 0) {
		fprintf(stderr, "%s: cannot initialise FreeType\n", path.c_str());
		lib = 0;
		return false;
	}
	if(face) {
		FT_Done_Face(face);
		face = 0;
	}
	if(FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
		fprintf(stderr, "%s: cannot open the font\n", path.c_str());
		face = 0;
		return false;
	}
	return true;
}

void Font::set_size(float px_w, float px_h)
{
	// Sizes are 26.6 fixed point; at 72 dpi a point is a pixel, so width and height can differ, as
	// stretched glyphs need.
	FT_Set_Char_Size(face, (FT_F26Dot6)lroundf(px_w * 64.0f), (FT_F26Dot6)lroundf(px_h * 64.0f), 72, 72);
}

float Font::measure(const char *text)
{
	float pen = 0.0f;
	FT_UInt prev = 0;
	for(const char *c = text; *c; c++) {
		FT_UInt index = FT_Get_Char_Index(face, (unsigned char)*c);
		if(prev && FT_HAS_KERNING(face)) {
			FT_Vector k;
			FT_Get_Kerning(face, prev, index, FT_KERNING_UNFITTED, &k);
			pen += k.x / 64.0f;
		}
		FT_Set_Transform(face, 0, 0);
		if(FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING) == 0) {
			// The unhinted advance is 16.16 fixed point, hence the division by 65536.
			pen += face->glyph->linearHoriAdvance / 65536.0f;
		}
		// Tracking goes only between characters: "AB" with tracking 4 measures both advances plus
		// 4.
		if(c[1]) pen += tracking;
		prev = index;
	}
	return pen;
}

float Font::cap_height()
{
	FT_Set_Transform(face, 0, 0);
	if(FT_Load_Char(face, 'H', FT_LOAD_NO_HINTING) != 0) return 0.0f;
	return face->glyph->metrics.horiBearingY / 64.0f;
}

void Font::draw(Plane &plane, const char *text, float x, float baseline_y)
{
	float pen = x;
	float base_int = floorf(baseline_y);
	float base_frac = baseline_y - base_int;
	FT_UInt prev = 0;
	for(const char *c = text; *c; c++) {
		FT_UInt index = FT_Get_Char_Index(face, (unsigned char)*c);
		if(prev && FT_HAS_KERNING(face)) {
			FT_Vector k;
			FT_Get_Kerning(face, prev, index, FT_KERNING_UNFITTED, &k);
			pen += k.x / 64.0f;
		}
		prev = index;

		// The fractional part of the pen goes into the outline, so glyphs
		// keep their exact spacing instead of snapping to whole pixels.
		float pen_int = floorf(pen);
		FT_Vector delta;
		delta.x = (FT_Pos)lroundf((pen - pen_int) * 64.0f);
		// FreeType's y runs up while rows run down, so baseline 424.4 gives a shift of -26 (-0.4 ×
		// 64, rounded).
		delta.y = (FT_Pos)lroundf(-base_frac * 64.0f);
		FT_Set_Transform(face, 0, &delta);
		if(FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0) continue;

		FT_GlyphSlot g = face->glyph;
		const FT_Bitmap &bm = g->bitmap;
		int ox = (int)pen_int + g->bitmap_left;
		// bitmap_top counts rows above the baseline.
		int oy = (int)base_int - g->bitmap_top;
		for(unsigned int row = 0; row < bm.rows; row++) {
			int py = oy + (int)row;
			if(py < 0 || py >= plane.height) continue;
			const unsigned char *src = bm.buffer + row * bm.pitch;
			for(unsigned int col = 0; col < bm.width; col++) {
				int px = ox + (int)col;
				if(px < 0 || px >= plane.width) continue;
				float cov = src[col] / 255.0f;
				float &dst = plane.at(px, py);
				// Taking the larger coverage keeps overlapping glyphs at most 1.
				if(cov > dst) dst = cov;
			}
		}
		pen += g->linearHoriAdvance / 65536.0f + tracking;
	}
	// Cleared so later loads are not shifted by the last glyph's offset.
	FT_Set_Transform(face, 0, 0);
}

void Font::draw_centred(Plane &plane, const char *text, float centre_x, float baseline_y)
{
	draw(plane, text, centre_x - 0.5f * measure(text), baseline_y);
}
