#include "vendra.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include <SDL/SDL.h>

#include "common/fps_counter.h"
#include "common/log.h"
#include "common/timer.h"
#include "dsys/dsys.h"
#include "dsys/fx.h"
#include "events.h"
#include "fxwt/fxwt.h"
#include "quelmar/draw.h"
#include "quelmar/gfx_context.h"
#include "quelmar/scene_loader.h"
#include "quelmar/texman.h"
#include "p_box.h"
#include "p_credits.h"
#include "p_cyl.h"
#include "p_dcurve.h"
#include "p_greets.h"
#include "p_intro.h"
#include "p_plat.h"
#include "p_tunnel.h"
#include "sdlvf.h"

bool play_music = true;
const char *music_fname = "data/tunesmithy_music.ogg";
const char *title_str = "Torvaskel / QTRZ - Glimmerex 2007";

namespace {

std::vector<dsys::Part *> parts;  // the parts of the show, in construction order; owned here
Timer timer;      // wall clock for the frame-rate display only
FpsCounter fps;

}  // namespace

void create_parts(std::vector<dsys::Part *> *out)
{
	// The show's order: box, plat, intro, tunnel, dcurve, cyl, greets, credits.
	out->push_back(new BoxPart);
	out->push_back(new PlatPart);
	out->push_back(new IntroPart);
	out->push_back(new TunnelPart);
	out->push_back(new DCurvePart);
	out->push_back(new CylPart);
	out->push_back(new GreetsPart);
	out->push_back(new CreditsPart);
}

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

	Texture *loading = get_texture("data/img/loading.jpg");
	dsys::overlay(loading, Vector2(0, 0), Vector2(1, 1), Color(1.0f), 0, true);
	flip();

	set_scene_data_path("data/img");
	create_parts(&parts);
	for(dsys::Part *part : parts) {
		dsys::add_part(part);
		info("adding part: %s", part->get_name());
	}

	dsys::start_demo();

	if(play_music && sdlvf_init(music_fname) != 0) {
		error("could not open music: %s", music_fname);
	}

	timer_reset(&timer);
	timer_start(&timer);
	fps_start(&fps, 0, 1000);
	return true;
}

void update_gfx()
{
	if(play_music) {
		sdlvf_check();
	}
	if(dsys::update_graphics() == -1) {
		exit(0);
	}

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

	for(dsys::Part *part : parts) {
		delete part;
	}
	parts.clear();
	destroy_graphics_context();
	fputc('\n', stderr);
}
