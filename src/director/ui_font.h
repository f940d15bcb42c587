// The face the director writes its notices and its timeline with: DejaVu
// Sans from the system's fonts, opened through FreeType on first use and
// kept for the run.
#ifndef DIRECTOR_UI_FONT_H_
#define DIRECTOR_UI_FONT_H_

#include <ft2build.h>
#include FT_FREETYPE_H

// The face, or null when no DejaVu Sans is installed (the text is then
// left out; the log still says everything).
FT_Face director_font();

#endif  // DIRECTOR_UI_FONT_H_
