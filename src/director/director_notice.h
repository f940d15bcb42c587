// The director's notice: the last problem with a file of the show, drawn
// over the picture in one or two lines of text until that file is taken
// up cleanly. Each file keeps its own; the latest one still standing is
// shown. Text is drawn with FreeType from a DejaVu font; without one the
// problems stay on the console alone.
#ifndef DIRECTOR_DIRECTOR_NOTICE_H_
#define DIRECTOR_DIRECTOR_NOTICE_H_

#include <string>

// Records the problem of a file ("" when it was taken up cleanly).
void notice_file(const std::string &path, const std::string &problem);
// Whether the file has a problem standing.
bool notice_has(const std::string &path);
// The text shown now, "" for none.
const std::string &notice_text();
// Draws the notice over the frame, when there is one.
void notice_draw();
// Frees the notice's picture (before the graphics context goes).
void notice_release();

#endif  // DIRECTOR_DIRECTOR_NOTICE_H_
