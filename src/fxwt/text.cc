/*
 * Gives the toolkit's text calls bodies that draw nothing: text_init reports failure, and each
 * setter or query logs the same error through no_font_support and returns null or 0 where it
 * returns anything.
 */
#include "fxwt/text.h"

#include "common/log.h"

namespace fxwt {

namespace {

void no_font_support()
{
	error("some text-rendering function is called, but freetype support is not compiled in");
}

}  // namespace

bool text_init()
{
	// fxwt::init calls this and ignores the result, so a window still opens without text.
	return false;
}

void text_close()
{
}

void print_text(const char *, const Vector2 &, float, const Color &)
{
	// Called every frame by a caller that draws text: say it once.
	static bool reported;
	// A static starts false, so only the first call logs.
	if(!reported) {
		no_font_support();
		reported = true;
	}
}

const char *get_text(const char *)
{
	no_font_support();
	return 0;
}

const char *get_font_name(Font)
{
	no_font_support();
	return 0;
}

void set_font(FontStyle)
{
	no_font_support();
}

void set_font(Font)
{
	no_font_support();
}

void set_font_size(int)
{
	no_font_support();
}

int get_font_size()
{
	no_font_support();
	return 0;
}

void set_text_render_mode(TextRenderMode)
{
	no_font_support();
}

}  // namespace fxwt
