/*
 * Opens the interface face lazily: the first call starts FreeType and tries each listed DejaVu
 * Sans path in order, and every later call returns that cached result.
 */
#include "director/ui_font.h"

namespace {

const char *const font_files[] = {
	"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
	"/usr/share/fonts/dejavu/DejaVuSans.ttf",
	"/usr/share/fonts/TTF/DejaVuSans.ttf",
};

}  // namespace

FT_Face director_font()
{
	static bool tried;
	static FT_Library ft;
	static FT_Face face;
	if(tried) return face;
	tried = true;
	if(FT_Init_FreeType(&ft)) return 0;
	for(const char *file : font_files) {
		if(FT_New_Face(ft, file, 0, &face) == 0) return face;
	}
	face = 0;
	return 0;
}
