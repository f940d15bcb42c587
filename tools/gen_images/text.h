// Anti-aliased text through FreeType, drawn as coverage into a Plane. Glyphs
// are placed at fractional pixel positions and may be drawn wider or taller
// than their design, for pictures that are stretched again when shown.
#ifndef GEN_IMAGES_TEXT_H_
#define GEN_IMAGES_TEXT_H_

#include <string>

#include "canvas.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

class Font {
public:
	Font();
	~Font();
	Font(const Font &) = delete;
	Font &operator=(const Font &) = delete;

	// Opens a font file; false (after a message naming the file) on failure.
	bool open(const std::string &path);

	// Glyph size in pixels across and up; they differ for stretched text.
	void set_size(float px_w, float px_h);
	// Extra space after every character, in pixels.
	void set_tracking(float px) { tracking = px; }

	// Pen advance of the whole text in pixels, kerning and tracking included
	// (no tracking after the last character).
	float measure(const char *text);
	// Height of the capitals above the baseline, in pixels.
	float cap_height();

	// Draws the text's coverage into the plane (keeping the larger value
	// where glyphs overlap), the pen starting at x on the baseline y.
	void draw(Plane &plane, const char *text, float x, float baseline_y);
	// Draws the text centred on x.
	void draw_centred(Plane &plane, const char *text, float centre_x, float baseline_y);

private:
	FT_LibraryRec_ *lib;
	FT_FaceRec_ *face;
	float tracking;
};

#endif  // GEN_IMAGES_TEXT_H_
