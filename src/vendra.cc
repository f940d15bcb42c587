#include "vendra.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <SDL/SDL.h>

#include "common/fps_counter.h"
#include "common/log.h"
#include "common/timer.h"
#include "events.h"
#include "fxwt/fxwt.h"
#include "quelmar/gfx_context.h"

bool play_music = true;
const char *music_fname = "data/tunesmithy_music.ogg";
const char *title_str = "Torvaskel / QTRZ - Glimmerex 2007";

namespace {

// The parts of the show, in construction order, are held here once they exist.
Timer timer;      // wall clock for the frame-rate display only
FpsCounter fps;

}  // namespace

int vendra_main(int argc, char **argv)
{
	for(int i = 1; i < argc; i++) {
		const char *arg = argv[i];
		if(arg[0] != '-' || strlen(arg) != 2) {
			fprintf(stderr, "unexpected argument: %s\n", arg);
			return 1;
		}
		if(arg[1] != 'm') {
			fprintf(stderr, "invalid option: %s\n", arg);
			return 1;
		}
		play_music = !play_music;
	}

	if(!init()) {
		return -1;
	}
	fxwt::main_loop();
	return 0;
}

bool init()
{
	GraphicsInitParameters *gparams = load_graphics_context_config("quelmar.conf");
	if(!gparams) {
		return false;
	}
	if(!create_graphics_context(*gparams)) {
		return false;
	}

	fxwt::set_window_title(title_str);
	SDL_ShowCursor(0);

	fxwt::set_display_handler(update_gfx);
	fxwt::set_idle_handler(update_gfx);
	fxwt::set_keyboard_handler(key_handler);
	fxwt::set_motion_handler(motion_handler);
	fxwt::set_button_handler(bn_handler);

	atexit(clean_up);

	// The loading picture ("data/img/loading.jpg", over the whole screen) is shown here once textures exist.
	// set_scene_data_path("data/img") goes here once the scene loader exists.
	// The eight parts are built here, then registered with the demo system and logged ("adding part: %s").
	// dsys::start_demo() starts the demo clock here once the demo system exists.
	// The music (music_fname, when play_music) is opened here once the streamer exists.

	timer_reset(&timer);
	timer_start(&timer);
	fps_start(&fps, 0, 1000);
	return true;
}

void update_gfx()
{
	// sdlvf_check() services the music stream here (when play_music) once the streamer exists.
	// dsys::update_graphics() draws the frame here once the demo system exists; -1 ends the show with exit(0).

	if(fps_frame_proc(&fps, timer_getmsec(&timer))) {
		fprintf(stderr, "fps: %f\r", fps.fps);
	}
}

void clean_up()
{
	static bool clean_up_called;

	SDL_ShowCursor(1);
	if(clean_up_called) {
		warning("Multiple clean_up() calls");
		return;
	}
	clean_up_called = true;

	// The parts are deleted here, in construction order, once they exist.
	destroy_graphics_context();
	fputc('\n', stderr);
}
