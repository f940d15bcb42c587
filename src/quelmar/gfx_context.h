// The graphics context: reading the display configuration, bringing the
// window and OpenGL up (capabilities, extension entry points, default
// render state, fatal-signal handlers) and taking them down again, once.
#ifndef QUELMAR_GFX_CONTEXT_H_
#define QUELMAR_GFX_CONTEXT_H_

#include <stdint.h>

#include <GL/gl.h>

#include "quelmar/quality.h"

// Bits of GraphicsInitParameters::dont_care_flags: the matching exactness
// check of the video mode is skipped.
const uint16_t DONT_CARE_BPP = 1;
const uint16_t DONT_CARE_DEPTH = 2;
const uint16_t DONT_CARE_STENCIL = 4;

struct GraphicsInitParameters {
	int32_t x, y;             // window size in pixels; 0 by 0 asks for the desktop's size
	int32_t bpp;              // colour depth, 16 or 32
	int32_t depth_bits;       // depth-buffer bits
	int32_t stencil_bits;     // stencil bits
	bool fullscreen;
	uint16_t dont_care_flags; // DONT_CARE_* bits
	bool boxed_4_3 = false;   // "aspect = 4:3": the 4:3 picture between black bars
	// "quality = auto | full | fast"; the file's default is auto, a context
	// made without it draws the full picture.
	QualityLevel quality = QUALITY_FULL;
	const char *quality_from = "the program";  // who asked for it, for the log
};

// Reads a display configuration file ("quelmar.conf"). Returns a static
// record that the next call overwrites, or null after logging when the
// file cannot be loaded or holds a malformed value. "resolution = desktop"
// gives a size of 0 by 0: the desktop's own, found when the window opens.
GraphicsInitParameters *load_graphics_context_config(const char *fname);

// Opens the window and the OpenGL context and starts the engine on it.
// Returns false after logging when the video mode or GL start-up fails.
bool create_graphics_context(const GraphicsInitParameters &gip);
// The same with 32 bits colour, 32 depth, 8 stencil, and don't-care set
// for all three: any_window_parameters.
bool create_graphics_context(int x, int y, bool fullscreen);
GraphicsInitParameters any_window_parameters(int x, int y, bool fullscreen);

// The quality level for the renderer in force (get_quality), resolved
// from the parameters' quality once the context is up, and logged.
QualityLevel quality_for_renderer(const GraphicsInitParameters &gip);

// Shuts the engine and the window down; later calls only warn.
void destroy_graphics_context();

// The parameters in force, after the window toolkit's adjustments.
GraphicsInitParameters *get_graphics_init_parameters();

// Follows a window the window manager has resized: the video mode is set
// again at the new size, and the parameters' x and y, the toolkit's
// screen size, the viewport, the point-size scale and the demo system's
// render targets all take it. Returns false, keeping the old size, when
// there is no context, the window is full screen or the mode is refused.
bool resize_graphics_context(int w, int h);

// Detects the capabilities, loads the extension entry points and sets the
// default render state. Returns false after logging when a point-parameter
// entry point the driver advertises cannot be loaded.
bool start_gl();

// The frame height at which particle description files' point sizes are
// pixels; frames of other heights scale them (see set_default_states).
const float POINT_SIZE_FRAME_HEIGHT = 768.0f;

// Puts the render state into its defaults.
void set_default_states();
// Scales point sizes for the frame height in force (see set_default_states).
void set_point_size_scale();

// Handler of the fatal signals. A fault (SIGSEGV, SIGILL, SIGFPE) logs,
// shuts the context down and calls exit(1). SIGINT and SIGTERM never do
// that work inside the handler: shutting SDL down or logging from an
// interrupted X11, GL or malloc call deadlocks on its lock. While deferral
// is on they are only recorded, and handle_deferred_signal ends the
// program; before that (during loading) the handler writes the message
// with write(2) alone and ends the process with _exit(1).
void signal_handler(int sig);
// Turned on by the event loop, which reaches a safe point every turn.
void set_signal_deferral(bool defer);
// For a recorded SIGINT or SIGTERM: logs the message and calls exit(1),
// whose hooks shut down once, as on a regular end (the context too, after
// the program's own hooks, if none of them did). Nothing when none is
// recorded.
void handle_deferred_signal();

// The name of a non-zero OpenGL error code, "[INVALID ERROR NUMBER]" for
// an unknown one.
const char *get_glerror_string(GLenum code);

#endif  // QUELMAR_GFX_CONTEXT_H_
