#include "x_display_hold.h"

#include <dlfcn.h>

bool hold_x_display()
{
	static void *display;
	if(display) return true;

	// Xlib is loaded at run time: the tests do not link it themselves.
	void *xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
	if(!xlib) return false;
	typedef void *(*OpenDisplayFn)(const char *);
	OpenDisplayFn open_display = reinterpret_cast<OpenDisplayFn>(dlsym(xlib, "XOpenDisplay"));
	if(!open_display) return false;
	display = open_display(0);
	return display != 0;
}
