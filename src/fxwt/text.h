// Text rendering interface of the window toolkit. This build has no font
// engine: text_init reports failure and every other operation only logs
// that font support is missing.
#ifndef FXWT_TEXT_H_
#define FXWT_TEXT_H_

#include "gfx/color.h"
#include "math/vector.h"

namespace fxwt {

enum Font {
	FONT_SERIF,
	FONT_SANS,
	FONT_MONO,
	FONT_FREE
};

enum FontStyle {
	STYLE_NORMAL,
	STYLE_BOLD,
	STYLE_ITALIC
};

enum TextRenderMode {
	TEXT_TRANSPARENT,
	TEXT_BOX
};

// Returns false: there is no font engine.
bool text_init();
void text_close();

// Logs the missing support on its first call only.
void print_text(const char *text, const Vector2 &pos, float size, const Color &col);
// Logs; returns null.
const char *get_text(const char *text);
// Logs; returns null.
const char *get_font_name(Font font);
void set_font(FontStyle style);
void set_font(Font font);
void set_font_size(int size);
// Logs; returns 0.
int get_font_size();
void set_text_render_mode(TextRenderMode mode);

}  // namespace fxwt

#endif  // FXWT_TEXT_H_
