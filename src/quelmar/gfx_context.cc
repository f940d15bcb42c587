#include "quelmar/gfx_context.h"

#include <ctype.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include <GL/glext.h>

#include "common/config_file.h"
#include "common/log.h"
#include "common/log_file.h"
#include "dsys/dsys.h"
#include "fxwt/fxwt.h"
#include "math/constants.h"
#include "quelmar/frame_buffer.h"
#include "quelmar/glext.h"
#include "quelmar/render_state.h"
#include "quelmar/render_target.h"
#include "quelmar/shaders.h"
#include "quelmar/sys_caps.h"
#include "quelmar/texman.h"

using namespace quelmar_state;

namespace {

GraphicsInitParameters gparams;  // the parameters in force
bool gc_valid;                   // between a successful start_gl and the destruction

volatile sig_atomic_t defer_signals;   // set by the event loop
volatile sig_atomic_t deferred_signal; // a termination signal waiting for a safe point
bool ending_on_signal;                 // exit(1) for a termination signal is under way
bool gc_destroyed;                     // destroy_graphics_context has run

const int fatal_signals[] = {SIGSEGV, SIGILL, SIGTERM, SIGFPE, SIGINT};

// "bpp", "zbuffer" and "stencil": a number (its integer prefix), or
// "dontcare", which gives dont_care_value and sets the flag.
bool parse_bits(const ConfigOption *opt, int32_t dont_care_value, uint16_t flag,
		GraphicsInitParameters *gip, int32_t *bits)
{
	if(opt->flags & CFGOPT_INT) {
		*bits = opt->int_value;
		return true;
	}
	if(strcmp(opt->str_value, "dontcare") == 0) {
		*bits = dont_care_value;
		gip->dont_care_flags |= flag;
		return true;
	}
	return false;
}

// "WIDTHxHEIGHT": digits, 'x', digits; anything after the height's digits
// is ignored. "desktop": 0 by 0, the desktop's own size.
bool parse_resolution(const char *value, GraphicsInitParameters *gip)
{
	if(strcmp(value, "desktop") == 0) {
		gip->x = gip->y = 0;
		return true;
	}
	if(!isdigit((unsigned char)value[0])) return false;
	const char *xptr = strchr(value, 'x');
	if(!xptr || !isdigit((unsigned char)xptr[1])) return false;
	gip->x = (int32_t)strtol(value, 0, 10);
	gip->y = (int32_t)strtol(xptr + 1, 0, 10);
	return true;
}

// Applies one option; false for a value of the wrong form. Unknown keys
// (the comparison is case-sensitive) are ignored.
bool apply_option(const ConfigOption *opt, GraphicsInitParameters *gip)
{
	const char *key = opt->option;
	const char *value = opt->str_value;

	if(strcmp(key, "fullscreen") == 0) {
		if(strcmp(value, "true") == 0) {
			gip->fullscreen = true;
		} else if(strcmp(value, "false") == 0) {
			gip->fullscreen = false;
		} else {
			return false;
		}
	} else if(strcmp(key, "aspect") == 0) {
		// The picture fills the window, or keeps to 4:3 between bars.
		if(strcmp(value, "fill") == 0) {
			gip->boxed_4_3 = false;
		} else if(strcmp(value, "4:3") == 0) {
			gip->boxed_4_3 = true;
		} else {
			return false;
		}
	} else if(strcmp(key, "quality") == 0) {
		return parse_quality(value, &gip->quality);
	} else if(strcmp(key, "resolution") == 0) {
		return parse_resolution(value, gip);
	} else if(strcmp(key, "bpp") == 0) {
		return parse_bits(opt, 32, DONT_CARE_BPP, gip, &gip->bpp);
	} else if(strcmp(key, "zbuffer") == 0) {
		return parse_bits(opt, 32, DONT_CARE_DEPTH, gip, &gip->depth_bits);
	} else if(strcmp(key, "stencil") == 0) {
		return parse_bits(opt, 8, DONT_CARE_STENCIL, gip, &gip->stencil_bits);
	}
	return true;
}

const char *signal_name(int sig)
{
	switch(sig) {
	case SIGINT:
		return "interrupt signal (SIGINT)";
	case SIGILL:
		return "illegal instruction (SIGILL)";
	case SIGFPE:
		return "floating point exception (SIGFPE)";
	case SIGSEGV:
		return "segmentation fault (SIGSEGV)";
	case SIGTERM:
		return "termination signal (SIGTERM)";
	default:
		return "unknown";
	}
}

bool is_termination_signal(int sig)
{
	return sig == SIGINT || sig == SIGTERM;
}

void install_handler(int sig)
{
	// Each handler is good for one delivery: the same signal arriving again
	// during the shutdown (a second Ctrl-C, a fault inside the clean-up)
	// takes its default action instead of being ignored or recursing.
	struct sigaction sa;
	memset(&sa, 0, sizeof sa);
	sa.sa_handler = signal_handler;
	sigemptyset(&sa.sa_mask);
	sa.sa_flags = SA_RESETHAND | SA_NODEFER | SA_RESTART;
	sigaction(sig, &sa, 0);
}

size_t append(char *buf, size_t len, size_t size, const char *str)
{
	while(*str && len + 1 < size) {
		buf[len++] = *str++;
	}
	buf[len] = 0;
	return len;
}

// The end message of the log, written with write(2) alone: the thread that
// the signal interrupted may hold the locks of stdio, malloc, Xlib or the
// GL driver, and anything that takes one of them from here never returns.
void write_end_message(int sig)
{
	char msg[128];
	size_t len = append(msg, 0, sizeof msg, "E: It seems this is the end... caught ");
	len = append(msg, len, sizeof msg, signal_name(sig));
	len = append(msg, len, sizeof msg, ", exiting...\n");

	if(get_verbosity() >= 1) {
		ssize_t unused = write(2, msg, len);
		(void)unused;
	}
	if(get_log_verbosity() >= 1) {
		LogFileOpen log = open_log_file(false);
		if(log.fd != -1) {
			ssize_t unused = write(log.fd, msg, len);
			(void)unused;
			close(log.fd);
		}
	}
}

// Registered once with atexit before the program's own hooks, so it runs
// after them: a signal's exit(1) shuts the context down here unless a
// program's hook has done so already, as vendra's does.
void destroy_after_signal_exit()
{
	if(ending_on_signal && !gc_destroyed) {
		destroy_graphics_context();
	}
}

// The frame for a window of w by h: the window itself, a 4:3 frame
// between bars, or at fast quality one of no more than FAST_FRAME_PIXELS.
void fit_frame_to_window(int w, int h)
{
	bool cap = fast_quality();
	if(gparams.boxed_4_3 || cap) use_frame(w, h, gparams.boxed_4_3, cap ? FAST_FRAME_PIXELS : 0);
}

}  // namespace

QualityLevel quality_for_renderer(const GraphicsInitParameters &gip)
{
	std::string why;
	const char *renderer = (const char *)glGetString(GL_RENDERER);
	QualityLevel level = resolve_quality(gip.quality, gip.quality_from, renderer, &why);
	info("quality: %s (%s)", quality_name(level), why.c_str());
	return level;
}

GraphicsInitParameters *load_graphics_context_config(const char *fname)
{
	const char *fn = "load_graphics_context_config";
	// fullscreen is deliberately not reset: it keeps the previous call's value.
	static GraphicsInitParameters gip;
	gip.x = 640;
	gip.y = 480;
	gip.bpp = 16;
	gip.depth_bits = 16;
	gip.stencil_bits = 8;
	gip.dont_care_flags = 0;
	gip.boxed_4_3 = false;
	gip.quality = QUALITY_AUTO;
	gip.quality_from = "quelmar.conf";

	// The reader's settings are global; another file format may have
	// changed them.
	set_parser_state(PS_AssignmentSymbol, '=');
	set_parser_state(PS_CommentSymbol, ';');
	set_parser_state(PS_Seperators, (long)" \t");

	if(load_config_file(fname) == -1) {
		error("%s: could not load config file %s", fn, fname);
		return 0;
	}

	while(ConfigOption *opt = get_next_option()) {
		if(!apply_option(opt, &gip)) {
			error("%s: error parsing config file %s", fn, fname);
			destroy_config_parser();
			return 0;
		}
	}
	destroy_config_parser();
	return &gip;
}

bool create_graphics_context(const GraphicsInitParameters &gip)
{
	gparams = gip;
	gc_destroyed = false;  // a new context is shut down once again

	// The log holds only this run from here on.
	clear_log_file();

	static bool exit_hook_registered;
	if(!exit_hook_registered) {
		exit_hook_registered = true;
		atexit(destroy_after_signal_exit);
	}
	// A Ctrl-C while the window opens ends the program like one a moment
	// later, with the message and status 1.
	install_handler(SIGINT);
	install_handler(SIGTERM);

	if(!fxwt::init_graphics(&gparams)) {
		return false;
	}

	for(int sig : fatal_signals) {
		install_handler(sig);
	}

	if(!start_gl()) {
		fxwt::destroy_graphics();
		return false;
	}

	set_quality(quality_for_renderer(gparams));
	fit_frame_to_window(gparams.x, gparams.y);
	fxwt::init();
	dsys::init();
	return true;
}

GraphicsInitParameters any_window_parameters(int x, int y, bool fullscreen)
{
	GraphicsInitParameters gip;
	gip.x = x;
	gip.y = y;
	gip.bpp = 32;
	gip.depth_bits = 32;
	gip.stencil_bits = 8;
	gip.fullscreen = fullscreen;
	gip.dont_care_flags = DONT_CARE_BPP | DONT_CARE_DEPTH | DONT_CARE_STENCIL;
	gip.boxed_4_3 = false;
	return gip;
}

bool create_graphics_context(int x, int y, bool fullscreen)
{
	return create_graphics_context(any_window_parameters(x, y, fullscreen));
}

void destroy_graphics_context()
{
	if(gc_destroyed) {
		warning("Multiple destroy_graphics_context() calls");
		return;
	}
	gc_destroyed = true;

	dsys::clean_up();

	if(gc_valid) {
		gc_valid = false;
		info("3d engine shutting down...");
		release_render_targets();
		release_boxed_frame();
		destroy_textures();
		destroy_shaders();
		fxwt::destroy_graphics();
	}
}

GraphicsInitParameters *get_graphics_init_parameters()
{
	return &gparams;
}

bool resize_graphics_context(int w, int h)
{
	if(!gc_valid || gparams.fullscreen || w <= 0 || h <= 0) return false;
	if(w == window_width() && h == window_height()) return true;
	if(!fxwt::resize_window(w, h, gparams.bpp)) {
		error("could not resize the window to %dx%d, it stays %dx%d", w, h,
				window_width(), window_height());
		return false;
	}
	info("window resized to %dx%d", w, h);
	gparams.x = w;
	gparams.y = h;
	// Some drivers (Mesa's software one among them) take the window's new
	// size for the frame buffer only at a buffer swap: one cleared frame
	// goes out, so that the next frame is drawn whole.
	if(frame_framebuffer()) glext::glBindFramebuffer(GL_FRAMEBUFFER, 0);
	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
	fxwt::swap_buffers();
	// A 4:3 picture between bars, or a frame under the pixel cap, gets a
	// frame of the new window's fitting size (and the parameters that size).
	fit_frame_to_window(w, h);
	set_viewport(0, 0, gparams.x, gparams.y);
	set_point_size_scale();
	dsys::resize_render_targets();
	return true;
}

bool start_gl()
{
	get_system_capabilities();

	sys_caps.multitex = glext::load_multitexture();
	if(!sys_caps.multitex) {
		warning("No multitexturing support.");
	}

	// An advertised extension whose entry point is missing falls back to
	// the software transpose rather than calling through null.
	if(sys_caps.load_transpose && glext::load_transpose_matrix()) {
		load_matrix_gl = load_matrix_transpose_arb;
	} else {
		load_matrix_gl = load_matrix_transpose_manual;
	}

	glext::load_extension_groups(sys_caps);

	if(sys_caps.point_params) {
		if(!glext::glPointParameterfv) {
			error("error loading glPointParameterfv");
			return false;
		}
		if(!glext::glPointParameterf) {
			error("error loading glPointParameterf");
			return false;
		}
	}

	gc_valid = true;
	set_default_states();
	return true;
}

void set_default_states()
{
	set_primitive_type(TRIANGLE_LIST);
	set_front_face(ORDER_CW);
	set_backface_culling(true);
	set_zbuffering(true);
	set_lighting(true);
	set_auto_normalize(false);

	glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
	glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);

	set_matrix(XFORM_WORLD, Matrix4x4());
	set_matrix(XFORM_VIEW, Matrix4x4());
	set_matrix(XFORM_PROJECTION, create_projection_matrix(quarter_pi, 1.333333f, 1.0f, 1000.0f));

	reset_texture_unit_records();
	set_point_size_scale();
}

void set_point_size_scale()
{
	if(sys_caps.point_params) {
		// Point sizes are pixels of a frame POINT_SIZE_FRAME_HEIGHT rows
		// high, 10 units from the eye. In a frame of another height they
		// grow or shrink with it, as the quads drawn where there are no
		// point sprites do, so the picture is the same at any size.
		float scale = gparams.y > 0 ? (float)gparams.y / POINT_SIZE_FRAME_HEIGHT : 1.0f;
		const GLfloat attenuation[] = {0.0f, 0.0f, 0.01f / (scale * scale)};
		glext::glPointParameterf(GL_POINT_SIZE_MIN_ARB, 1.0f);
		glext::glPointParameterf(GL_POINT_SIZE_MAX_ARB, 256.0f * scale);
		glext::glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION_ARB, attenuation);
	}
}

void signal_handler(int sig)
{
	if(is_termination_signal(sig)) {
		if(defer_signals) {
			// The event loop ends the program at its next turn.
			deferred_signal = sig;
			return;
		}
		// Loading: the main thread may be anywhere, inside the GL driver,
		// Xlib or malloc, holding their locks, and reaches no safe point
		// soon. Only async-signal-safe calls from here on.
		write_end_message(sig);
		_exit(1);
	}
	error("It seems this is the end... caught %s, exiting...", signal_name(sig));
	destroy_graphics_context();
	exit(1);
}

void set_signal_deferral(bool defer)
{
	defer_signals = defer;
}

void handle_deferred_signal()
{
	int sig = deferred_signal;
	if(!sig) return;
	deferred_signal = 0;
	defer_signals = 0;

	error("It seems this is the end... caught %s, exiting...", signal_name(sig));
	// The exit hooks shut down as on a regular end (the program's hook
	// deletes what it made, then the context), once and in that order.
	ending_on_signal = true;
	exit(1);
}

const char *get_glerror_string(GLenum code)
{
	switch(code) {
	case GL_INVALID_ENUM:
		return "GL_INVALID_ENUM";
	case GL_INVALID_VALUE:
		return "GL_INVALID_VALUE";
	case GL_INVALID_OPERATION:
		return "GL_INVALID_OPERATION";
	case GL_STACK_OVERFLOW:
		return "GL_STACK_OVERFLOW";
	case GL_STACK_UNDERFLOW:
		return "GL_STACK_UNDERFLOW";
	case GL_OUT_OF_MEMORY:
		return "GL_OUT_OF_MEMORY";
	default:
		return "[INVALID ERROR NUMBER]";
	}
}
