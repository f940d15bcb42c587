// Typing into the program's window from a test, through Xlib: finding the
// window by its title and sending it key presses as if typed.
#ifndef TEST_SUPPORT_X_KEYS_H_
#define TEST_SUPPORT_X_KEYS_H_

#include <string>

#include <X11/Xlib.h>

// A connection to the display, closed at the end of its scope.
class XConnection {
public:
	XConnection() : dpy_(XOpenDisplay(0)) {}
	~XConnection() { if(dpy_) XCloseDisplay(dpy_); }
	XConnection(const XConnection &) = delete;
	XConnection &operator=(const XConnection &) = delete;
	Display *get() const { return dpy_; }

private:
	Display *dpy_;
};

// The window with this title, searched through the whole tree (a window
// manager puts its frame in between), or 0. With prefix, a title that
// starts with it will do.
Window find_window(Display *dpy, Window under, const char *title, bool prefix = false);

// A press and a release of the key, delivered to the window as if typed.
void send_key(Display *dpy, Window win, KeySym sym);

#endif  // TEST_SUPPORT_X_KEYS_H_
