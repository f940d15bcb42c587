#include "fxwt/fxwt.h"

#include <sched.h>
#include <stdlib.h>

#include <list>
#include <string>

#include "common/log.h"
#include "fxwt/video_mode.h"
#include "fxwt/x_display.h"
#include "quelmar/gfx_context.h"

namespace fxwt {

namespace {

// A list of callbacks in insertion order. Entries removed while the list is
// being walked are only blanked and dropped when the walk ends, so that a
// handler may remove itself, or every copy of itself, from inside its call.
template <class F>
class HandlerList {
public:
	void add(F handler)
	{
		entries_.push_back(handler);
	}

	void remove(F handler)
	{
		for(auto it = entries_.begin(); it != entries_.end();) {
			if(*it != handler) {
				++it;
			} else if(walking_) {
				*it++ = 0;
			} else {
				it = entries_.erase(it);
			}
		}
	}

	bool empty() const
	{
		for(F f : entries_) {
			if(f) return false;
		}
		return true;
	}

	template <class... Args>
	void call(Args... args)
	{
		++walking_;
		for(auto it = entries_.begin(); it != entries_.end();) {
			// Step on before the call: an entry appended by the handler of
			// the last entry waits for the next walk.
			F f = *it++;
			if(f) f(args...);
		}
		if(--walking_ == 0) {
			entries_.remove(F(0));
		}
	}

private:
	std::list<F> entries_;
	int walking_ = 0;
};

HandlerList<DisplayHandler> disp_handlers;
HandlerList<IdleHandler> idle_handlers;
HandlerList<KeyboardHandler> keyb_handlers;
HandlerList<MotionHandler> motion_handlers;
HandlerList<ButtonHandler> button_handlers;

bool button_state[6];  // index: SDL button number; 0 is never set by SDL
int screenx, screeny;
std::string window_title;

bool set_video_mode(const GraphicsInitParameters &gp)
{
	// A window follows the window manager's resizing; full screen keeps
	// the mode it was given.
	Uint32 flags = SDL_OPENGL | (gp.fullscreen ? SDL_FULLSCREEN : SDL_RESIZABLE);
	return SDL_SetVideoMode(gp.x, gp.y, gp.bpp, flags) != 0;
}

bool is_quit_key(int sym)
{
	return sym == SDLK_ESCAPE || sym == SDLK_q;
}

}  // namespace

void set_display_handler(DisplayHandler handler) { disp_handlers.add(handler); }
void set_idle_handler(IdleHandler handler) { idle_handlers.add(handler); }
void set_keyboard_handler(KeyboardHandler handler) { keyb_handlers.add(handler); }
void set_motion_handler(MotionHandler handler) { motion_handlers.add(handler); }
void set_button_handler(ButtonHandler handler) { button_handlers.add(handler); }

void remove_display_handler(DisplayHandler handler) { disp_handlers.remove(handler); }
void remove_idle_handler(IdleHandler handler) { idle_handlers.remove(handler); }
void remove_keyboard_handler(KeyboardHandler handler) { keyb_handlers.remove(handler); }
void remove_motion_handler(MotionHandler handler) { motion_handlers.remove(handler); }
void remove_button_handler(ButtonHandler handler) { button_handlers.remove(handler); }

bool init_graphics(GraphicsInitParameters *gparams)
{
	const char *fn = "init_graphics";

	// Said in one line, before SDL falls back to a driver without X.
	std::string no_display;
	if(!x_display_hold(&no_display)) {
		error("%s", no_display.c_str());
		return false;
	}
	info("Initializing SDL");
	bool sdl_up = SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) != -1;
	// SDL has a connection of its own to the display by now.
	x_display_release();
	if(!sdl_up) {
		error("%s: Could not initialize SDL library.", fn);
		error("%s: SDL: %s", fn, SDL_GetError());
		return false;
	}

	// Read before the first mode is set: afterwards SDL reports that mode.
	const SDL_VideoInfo *desktop = SDL_GetVideoInfo();
	if(gparams->x <= 0 || gparams->y <= 0) {
		gparams->x = desktop->current_w;
		gparams->y = desktop->current_h;
		info("Using the desktop's size, %dx%d", gparams->x, gparams->y);
	}
	if(!gparams->fullscreen) {
		// A window can only have the desktop's pixel format.
		gparams->bpp = desktop->vfmt->BitsPerPixel;
	}

	info("Trying to set video mode %dx%dx%d, d:%d s:%d %s", gparams->x, gparams->y,
			gparams->bpp, gparams->depth_bits, gparams->stencil_bits,
			gparams->fullscreen ? "fullscreen" : "windowed");

	ChannelBits req_color;
	if(!channel_bits_for_bpp(gparams->bpp, &req_color)) {
		error("%s: Tried to set unsupported pixel format: %d bpp", fn, gparams->bpp);
		SDL_Quit();
		return false;
	}

	SDL_GL_SetAttribute(SDL_GL_RED_SIZE, req_color.r);
	SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, req_color.g);
	SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, req_color.b);
	SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, gparams->depth_bits);
	SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, gparams->stencil_bits);
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

	if(!set_video_mode(*gparams)) {
		gparams->depth_bits = fallback_depth_bits(gparams->depth_bits);
		SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, gparams->depth_bits);
		if(!set_video_mode(*gparams)) {
			error("%s: Could not set requested video mode", fn);
			error("%s: SDL: %s", fn, SDL_GetError());
			SDL_Quit();
			return false;
		}
	}

	ChannelBits got_color;
	int got_depth, got_stencil;
	SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &got_color.r);
	SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &got_color.g);
	SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &got_color.b);
	SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &got_depth);
	SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &got_stencil);

	info("Initialized video mode:");
	info("    bpp: %d (%d%d%d)", got_color.r + got_color.g + got_color.b,
			got_color.r, got_color.g, got_color.b);
	info("zbuffer: %d", got_depth);
	info("stencil: %d", got_stencil);

	const char *failure = 0;
	switch(check_video_mode(gparams->dont_care_flags, req_color, gparams->depth_bits,
				gparams->stencil_bits, got_color, got_depth, got_stencil)) {
	case VMODE_OK:
		return true;
	case VMODE_BAD_COLOR:
		failure = "%s: Could not set requested exact bpp mode";
		break;
	case VMODE_BAD_DEPTH:
		failure = "%s: Could not set requested exact zbuffer depth";
		break;
	case VMODE_BAD_STENCIL:
		failure = "%s: Could not set exact stencil format";
		break;
	}
	error(failure, fn);
	// Give a full-screen mode back to the desktop: nobody else will.
	SDL_Quit();
	return false;
}

void destroy_graphics()
{
	info("Shutting down SDL...");
	SDL_Quit();
}

bool resize_window(int w, int h, int bpp)
{
	// On X11, SDL resizes the window it has and keeps the GL context.
	if(!SDL_SetVideoMode(w, h, bpp, SDL_OPENGL | SDL_RESIZABLE)) {
		error("resize_window: SDL: %s", SDL_GetError());
		return false;
	}
	screenx = w;
	screeny = h;
	return true;
}

void init()
{
	text_init();
	const GraphicsInitParameters *gp = get_graphics_init_parameters();
	screenx = gp->x;
	screeny = gp->y;
}

void main_loop()
{
	set_verbosity(3);
	SDL_EnableKeyRepeat(300, 20);
	// Termination signals are acted on here, between events.
	set_signal_deferral(true);

	for(;;) {
		SDL_Event event;
		// Checked every turn: adding or removing the last idle handler
		// switches between waiting and polling.
		if(idle_handlers.empty()) {
			// SDL_WaitEvent's own polling wait, with room for a signal check.
			while(!SDL_PollEvent(&event)) {
				handle_deferred_signal();
				SDL_Delay(10);
			}
			handle_event(event);
		} else {
			while(SDL_PollEvent(&event)) {
				handle_event(event);
			}
			idle_handlers.call();
		}
		handle_deferred_signal();
	}
}

void handle_event(const SDL_Event &event)
{
	switch(event.type) {
	case SDL_KEYDOWN:
		keyb_handlers.call((int)event.key.keysym.sym);
		break;

	case SDL_MOUSEMOTION:
		motion_handlers.call((int)event.motion.x, (int)event.motion.y);
		break;

	case SDL_MOUSEBUTTONDOWN:
	case SDL_MOUSEBUTTONUP:
		{
			int bn = event.button.button;
			bool pressed = event.button.state == SDL_PRESSED;
			if(bn < 6) {
				button_state[bn] = pressed;
			}
			button_handlers.call(bn, pressed ? 1 : 0, (int)event.button.x, (int)event.button.y);
		}
		break;

	case SDL_QUIT:
		exit(0);

	case SDL_VIDEORESIZE:
		resize_graphics_context(event.resize.w, event.resize.h);
		break;

	case SDL_VIDEOEXPOSE:
		disp_handlers.call();
		break;

	default:
		break;
	}
}

bool quit_requested()
{
	bool quit = false;
	SDL_Event event;
	while(SDL_PollEvent(&event)) {
		if(event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && is_quit_key(event.key.keysym.sym))) {
			quit = true;
		} else if(event.type == SDL_VIDEORESIZE) {
			// A tiling window manager sizes the window as soon as it shows.
			handle_event(event);
		}
	}
	return quit;
}

void swap_buffers()
{
	SDL_GL_SwapBuffers();
	sched_yield();
}

void set_window_title(const char *title)
{
	window_title = title ? title : "";
	SDL_WM_SetCaption(window_title.c_str(), 0);
}

const char *get_window_title()
{
	return window_title.c_str();
}

Vector2 get_mouse_pos_normalized()
{
	if(screenx <= 0 || screeny <= 0) {
		return Vector2(0, 0);  // no window yet
	}
	int x, y;
	SDL_GetMouseState(&x, &y);
	return Vector2((float)x / (float)screenx, (float)y / (float)screeny);
}

bool mouse_button_pressed(int bn)
{
	return bn >= 0 && bn < 6 && button_state[bn];
}

}  // namespace fxwt
