/*
 * Probes the X display before SDL starts by opening an Xlib connection and keeping it in one
 * file-level pointer until it is released. A second hold while a connection is open returns true
 * at once without reopening. A driver that needs no X opens nothing.
 */
#include "fxwt/x_display.h"

#include <stdlib.h>
#include <string.h>

#include <X11/Xlib.h>

namespace fxwt {

namespace {

// Null while no connection is open; set by hold, cleared by release.
Display *held;

// SDL's drivers that draw through X; an unset choice means X here too.
bool driver_needs_x(const char *driver)
{
	return !driver || !*driver || strcmp(driver, "x11") == 0 || strcmp(driver, "dga") == 0;
}

}  // namespace

bool x_display_hold(std::string *problem)
{
	if(held) return true;
	if(!driver_needs_x(getenv("SDL_VIDEODRIVER"))) return true;

	const char *name = getenv("DISPLAY");
	const char *hint = "is an X server or Xwayland running? (set DISPLAY)";
	if(!name || !*name) {
		*problem = std::string("cannot open the X display (DISPLAY is not set): ") + hint;
		return false;
	}
	held = XOpenDisplay(name);
	if(!held) {
		*problem = std::string("cannot open the X display \"") + name + "\": " + hint;
		return false;
	}
	return true;
}

void x_display_release()
{
	if(held) {
		XCloseDisplay(held);
		held = 0;
	}
}

}  // namespace fxwt
