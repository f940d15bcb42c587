// The window toolkit: the program's only contact with the window system.
// Opens the OpenGL video mode through SDL, keeps five lists of plain
// callbacks (display, idle, keyboard, mouse motion, mouse button), turns
// SDL events into calls of them and runs the endless event loop.
//
// Each list keeps its entries in insertion order; the same function may be
// registered several times and is then called as often. A handler may
// remove itself while its list is being walked.
#ifndef FXWT_FXWT_H_
#define FXWT_FXWT_H_

#include <SDL/SDL.h>

#include "fxwt/text.h"
#include "math/vector.h"

struct GraphicsInitParameters;

namespace fxwt {

typedef void (*DisplayHandler)();
typedef void (*IdleHandler)();
typedef void (*KeyboardHandler)(int key);
typedef void (*MotionHandler)(int x, int y);
typedef void (*ButtonHandler)(int bn, int pressed, int x, int y);

// Append a handler at the end of its list; duplicates are kept.
void set_display_handler(DisplayHandler handler);
void set_idle_handler(IdleHandler handler);
void set_keyboard_handler(KeyboardHandler handler);
void set_motion_handler(MotionHandler handler);
void set_button_handler(ButtonHandler handler);

// Remove every entry equal to the handler; nothing when there is none.
void remove_display_handler(DisplayHandler handler);
void remove_idle_handler(IdleHandler handler);
void remove_keyboard_handler(KeyboardHandler handler);
void remove_motion_handler(MotionHandler handler);
void remove_button_handler(ButtonHandler handler);

// Starts SDL and sets the video mode. A size of 0 by 0 is replaced by the
// desktop's (so full screen at that size switches no mode), in windowed
// mode the colour depth by the desktop's, and a refused 32-bit depth
// buffer is lowered to 24; all are written back into gparams. A window
// can be resized by the window manager (see resize_window). Returns false
// after logging when SDL, the pixel format or the mode fails, or when the
// mode obtained is not close enough to the one requested.
bool init_graphics(GraphicsInitParameters *gparams);

// Shuts SDL down.
void destroy_graphics();

// Sets the window's video mode again at w by h, keeping the OpenGL
// context, and takes the new size as the screen size. Returns false when
// SDL refuses the mode.
bool resize_window(int w, int h, int bpp);

// Takes the window size from the parameters in force; run after GL start-up.
void init();

// The event loop; never returns (the program ends through exit). Waits for
// events while there is no idle handler, polls and calls the idle handlers
// once per turn while there is one.
void main_loop();

// Hands one event to the handlers (the translation main_loop applies).
// A quit request ends the program with exit(0); a resize by the window
// manager goes to resize_graphics_context.
void handle_event(const SDL_Event &event);

// For long work outside the event loop (loading): takes every pending
// event and returns true when one asks to quit (the window's close
// button, Esc or q). A resize is followed; other events are dropped.
bool quit_requested();

// Shows the frame drawn, then yields the processor.
void swap_buffers();

void set_window_title(const char *title);
// The title last set through set_window_title, "" before the first.
const char *get_window_title();

// The mouse position over the window size: 0 to 1 on both axes, y down.
Vector2 get_mouse_pos_normalized();

// True while SDL mouse button bn is held; false for bn outside 0 to 5.
bool mouse_button_pressed(int bn);

}  // namespace fxwt

#endif  // FXWT_FXWT_H_
