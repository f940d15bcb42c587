#include "x_keys.h"

#include <string.h>

#include <X11/Xutil.h>

Window find_window(Display *dpy, Window under, const char *title, bool prefix)
{
	char *name = 0;
	if(XFetchName(dpy, under, &name) && name) {
		bool found = prefix ? strncmp(name, title, strlen(title)) == 0 : strcmp(name, title) == 0;
		XFree(name);
		if(found) return under;
	}
	Window root, parent, *children = 0;
	unsigned int count = 0;
	if(!XQueryTree(dpy, under, &root, &parent, &children, &count)) return 0;
	Window found = 0;
	for(unsigned int i = 0; i < count && !found; i++) {
		found = find_window(dpy, children[i], title, prefix);
	}
	if(children) XFree(children);
	return found;
}

void send_key(Display *dpy, Window win, KeySym sym)
{
	// A release and a press at the same moment look like the server's key
	// repeat, which SDL drops: each key gets a moment of its own.
	static Time now = 1000;
	now += 1000;
	XKeyEvent ev = XKeyEvent();
	ev.display = dpy;
	ev.window = win;
	ev.root = DefaultRootWindow(dpy);
	ev.time = now;
	ev.x = ev.y = ev.x_root = ev.y_root = 1;
	ev.same_screen = True;
	ev.keycode = XKeysymToKeycode(dpy, sym);
	ev.type = KeyPress;
	XSendEvent(dpy, win, True, KeyPressMask, reinterpret_cast<XEvent *>(&ev));
	ev.type = KeyRelease;
	XSendEvent(dpy, win, True, KeyReleaseMask, reinterpret_cast<XEvent *>(&ev));
	XFlush(dpy);
}
