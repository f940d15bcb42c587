// The X display SDL is about to open its window on, checked first. SDL 1.2
// draws only through X here; without a display it would fall back to
// drivers a show has no use for, and report something unrelated (a bad
// size, no OpenGL) instead of the missing display.
#ifndef FXWT_X_DISPLAY_H_
#define FXWT_X_DISPLAY_H_

#include <string>

namespace fxwt {

// Opens a connection to the display $DISPLAY names and holds it until
// x_display_release, so that an X server that resets when its last client
// leaves (Xvfb by default) cannot do so between this check and SDL's own
// connection. Returns true when it is open, or when $SDL_VIDEODRIVER picks
// a driver that needs no X display. Otherwise false, with one line for the
// viewer in *problem that names the display.
bool x_display_hold(std::string *problem);

// Closes the connection x_display_hold opened; harmless when none is.
void x_display_release();

}  // namespace fxwt

#endif  // FXWT_X_DISPLAY_H_
