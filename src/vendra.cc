#include "vendra.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include <SDL/SDL.h>

#include "common/file_use.h"
#include "common/fps_counter.h"
#include "common/process_age.h"
#include "common/log.h"
#include "common/size_arg.h"
#include "common/time_arg.h"
#include "common/timer.h"
#include "director/director.h"
#include "director/director_notice.h"
#include "dsys/dsys.h"
#include "dsys/fx.h"
#include "events.h"
#include "fxwt/fxwt.h"
#include "quelmar/draw.h"
#include "quelmar/gfx_context.h"
#include "quelmar/render_state.h"
#include "quelmar/scene_loader.h"
#include "quelmar/shaders.h"
#include "quelmar/texman.h"
#include "p_box.h"
#include "p_credits.h"
#include "p_cyl.h"
#include "p_dcurve.h"
#include "p_greets.h"
#include "p_intro.h"
#include "p_plat.h"
#include "p_shader.h"
#include "p_tunnel.h"
#include "shader_parts.h"
#include "director/music_grid.h"
#include "director/show_project.h"
#include "sdlvf.h"
#include "director/show_sync.h"
#include "sync/sync_protocol.h"

DisplayChoice display_choice;
bool play_music = true;
bool director_mode = false;
long start_at_msec = 0;
const char *cue_fname = "data/tunesmithy_music.cues";
const char *music_fname = "data/tunesmithy_music.ogg";
const char *title_str = "Torvaskel / QTRZ - Glimmerex 2007";
const char *where_help = "Plays the show in the current directory, with its music.";

namespace {

std::vector<dsys::Part *> parts;  // the parts of the show, in construction order; owned here
std::vector<std::set<std::string>> part_files;  // the files each part's loaders read
Timer timer;      // wall clock for the frame-rate display only
FpsCounter fps;
unsigned long last_frame_time;  // demo time of the last frame drawn
bool first_frame_logged;         // the start-up time has been logged
std::string sync_host = "127.0.0.1";  // where director mode looks for a sync editor
int sync_port = sync_default_port;

// The show's order: box, plat, intro, tunnel, dcurve, cyl, greets, credits.
dsys::Part *(*const part_makers[])() = {
	[]() -> dsys::Part * { return new BoxPart; },
	[]() -> dsys::Part * { return new PlatPart; },
	[]() -> dsys::Part * { return new IntroPart; },
	[]() -> dsys::Part * { return new TunnelPart; },
	[]() -> dsys::Part * { return new DCurvePart; },
	[]() -> dsys::Part * { return new CylPart; },
	[]() -> dsys::Part * { return new GreetsPart; },
	[]() -> dsys::Part * { return new CreditsPart; },
};
const size_t part_count = sizeof part_makers / sizeof *part_makers;

void note_part_file(const char *path, void *files)
{
	((std::set<std::string>*)files)->insert(path);
}

bool music_progress(dsys::AudioProgress *out)
{
	return sdlvf_progress(out);
}

const char *const usage_text =
	"usage: vendra [-m] [-d] [--sync HOST:PORT] [-t TIME] [-f | -w] [-s WxH]\n"
	"              [--quality auto|full|fast]\n";
// Follows the usage line and where_help.
const char *const help_text =
	"\n"
	"  -m        toggles the music (a second -m turns it back on)\n"
	"  -d        director mode: keys to move through the show, files taken up\n"
	"            as they change (below), keys from a sync editor at 127.0.0.1:1338\n"
	"  --sync HOST:PORT  director mode with the sync editor there\n"
	"  -t TIME   starts at TIME: seconds (83.5), minutes and seconds (1:23.5)\n"
	"            or milliseconds (83500ms)\n"
	"  -f, -w    full screen or a window, over quelmar.conf\n"
	"  -s WxH    the size (1920x1080), or desktop for the desktop's own\n"
	"  --quality LEVEL  full: the picture as made; fast: cheaper ways to draw it\n"
	"            and at most 1024x768 pixels, scaled to the window, for a\n"
	"            processor without a graphics card; auto (the default): fast\n"
	"            where OpenGL draws in software, full elsewhere\n"
	"  -h, --help  this text\n"
	"\n"
	"Keys: Esc or q quits, ` saves a screenshot, a and z move the camera nearer\n"
	"and farther, the wheel and a right-button drag move it, - and = change the\n"
	"tuning value.\n"
	"Director mode: Space pauses and plays; Left to the start of the bar (again:\n"
	"the bar before), Right to the next bar; Page Up and Page Down a section back\n"
	"and on; Home to the start; l marks a loop's start, then its end, then stops\n"
	"it; Shift+l loops the current section; r reloads every file; Tab shows the\n"
	"timeline (click to seek, drag a part's end to move it, Ctrl+Z undoes); F the\n"
	"frame times.\n";

// The time of the script's last line, 0 when it cannot be read; the
// reader reports why later, when the show loads.
unsigned long script_end(const char *fname)
{
	FILE *fp = fopen(fname, "r");
	if(!fp) return 0;
	std::string text;
	char buf[4096];
	size_t n;
	while((n = fread(buf, 1, sizeof buf, fp)) > 0) text.append(buf, n);
	fclose(fp);
	return dsys::script_text_length(fname, text.c_str());
}

// Director mode's hooks for the shader parts: a saved file is built
// again, and new files are taken up before the script is reloaded.
bool shader_file_changed(const std::string &path)
{
	return shader_part_file_changed(path, parts);
}

void take_up_new_shader_parts()
{
	std::vector<dsys::Part *> made = add_shader_parts(shader_parts_dir, &parts);
	for(dsys::Part *part : made) {
		dsys::add_part(part);
		info("adding part: %s", part->get_name());
	}
	int added = 0;
	if(!made.empty() && add_offered_tracks(show_project_file, &added) && added > 0) {
		info("%s: %d new tracks of shader parts added", show_project_file, added);
	}
}

int usage_error(const char *what, const char *arg)
{
	fprintf(stderr, "%s: %s\n", what, arg);
	return 1;
}

}  // namespace

dsys::Part *build_show_part(size_t index, std::set<std::string> *files)
{
	if(index >= part_count) return 0;
	if(files) set_file_use_observer(note_part_file, files);
	dsys::Part *part = part_makers[index]();
	set_file_use_observer(0, 0);
	return part;
}

void create_parts(std::vector<dsys::Part *> *out)
{
	for(size_t i = 0; i < part_count; i++) {
		out->push_back(build_show_part(i, 0));
	}
	add_shader_parts(shader_parts_dir, out);
}

void feed_shader_parts(const char *music, const char *cues)
{
	set_shader_part_music(music);
	MusicGrid grid;
	struct stat st;
	if(cues && stat(cues, &st) == 0) load_music_grid(cues, &grid);
	ShaderPartBeat beat;
	beat.first_beat_ms = grid.first_beat_ms;
	beat.beat_ms = grid.beat_ms;
	beat.beats_per_bar = grid.beats_per_bar;
	set_shader_part_beat(beat);
}

int vendra_main(int argc, char **argv)
{
	for(int i = 1; i < argc; i++) {
		const char *arg = argv[i];
		if(strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
			fputs(usage_text, stdout);
			puts(where_help);
			fputs(help_text, stdout);
			return 0;
		}
		if(strcmp(arg, "--sync") == 0) {
			if(i + 1 >= argc) {
				return usage_error("missing HOST:PORT after", arg);
			}
			if(!parse_sync_address(argv[++i], &sync_host, &sync_port)) {
				fprintf(stderr, "invalid editor address: %s (HOST:PORT such as 127.0.0.1:1338)\n", argv[i]);
				return 1;
			}
			director_mode = true;
			continue;
		}
		if(strcmp(arg, "--quality") == 0) {
			if(i + 1 >= argc) {
				return usage_error("missing level after", arg);
			}
			if(!parse_quality(argv[++i], &display_choice.quality)) {
				fprintf(stderr, "invalid quality: %s (auto, full or fast)\n", argv[i]);
				return 1;
			}
			display_choice.quality_given = true;
			continue;
		}
		if(arg[0] != '-' || strlen(arg) != 2) {
			return usage_error("unexpected argument", arg);
		}
		switch(arg[1]) {
		case 'm':
			play_music = !play_music;
			break;
		case 'd':
			director_mode = true;
			break;
		case 'f':
		case 'w':
			display_choice.fullscreen = arg[1] == 'f' ? 1 : 0;
			break;
		case 's':
			if(i + 1 >= argc) {
				return usage_error("missing size after", arg);
			}
			if(!parse_size_arg(argv[++i], &display_choice.x, &display_choice.y)) {
				fprintf(stderr, "invalid size: %s (WIDTHxHEIGHT such as 1920x1080, or desktop)\n",
						argv[i]);
				return 1;
			}
			display_choice.size_given = true;
			break;
		case 't':
			if(i + 1 >= argc) {
				return usage_error("missing time after", arg);
			}
			if((start_at_msec = parse_time_arg(argv[++i])) < 0) {
				fprintf(stderr, "invalid time: %s (seconds 12.5, minutes and seconds 1:02.5, "
						"or milliseconds 12500ms)\n", argv[i]);
				return 1;
			}
			break;
		default:
			return usage_error("invalid option", arg);
		}
	}

	// A start past the end is refused before anything loads; director mode
	// stays at the end instead.
	unsigned long show_end = start_at_msec > 0 && !director_mode ? script_end("demoscript") : 0;
	if(show_end > 0 && (unsigned long)start_at_msec >= show_end) {
		char at[32], end[32];
		format_show_time((unsigned long)start_at_msec, at, sizeof at);
		format_show_time(show_end, end, sizeof end);
		fprintf(stderr, "start time %s is past the end of the show (%s)\n", at, end);
		return 1;
	}

	if(!init()) {
		return -1;
	}
	fxwt::main_loop();
	return 0;
}

void apply_display_choice(GraphicsInitParameters *gparams)
{
	if(display_choice.fullscreen != -1) {
		gparams->fullscreen = display_choice.fullscreen == 1;
	}
	if(display_choice.size_given) {
		gparams->x = display_choice.x;
		gparams->y = display_choice.y;
	}
	if(display_choice.quality_given) {
		gparams->quality = display_choice.quality;
		gparams->quality_from = "--quality";
	}
}

bool init()
{
	GraphicsInitParameters *gparams = load_graphics_context_config("quelmar.conf");
	if(!gparams) {
		return false;
	}
	apply_display_choice(gparams);
	if(!create_graphics_context(*gparams)) {
		return false;
	}
	// Full screen may have switched the desktop's mode: a Ctrl-C while
	// loading waits for the next step below, so that the exit hooks give
	// the mode back. (A window has no mode to give back, and ends at once.)
	if(gparams->fullscreen) set_signal_deferral(true);

	fxwt::set_window_title(title_str);
	SDL_ShowCursor(0);

	fxwt::set_display_handler(update_gfx);
	fxwt::set_idle_handler(update_gfx);
	fxwt::set_keyboard_handler(key_handler);
	fxwt::set_motion_handler(motion_handler);
	fxwt::set_button_handler(bn_handler);

	atexit(clean_up);

	Texture *loading = get_texture("data/img/loading.jpg");
	// Kept in its shape, on black at the sides of a wide frame.
	Vector2 start, end;
	dsys::picture_span(loading, get_frame_aspect(), false, &start, &end);
	clear(Color(0.0f, 0.0f, 0.0f, 1.0f));
	dsys::overlay(loading, start, end, Color(1.0f), 0, true);
	flip();

	set_scene_data_path("data/img");
	// A show being worked on starts with a broken shader, to be fixed live.
	if(director_mode) set_shader_stand_ins(true);
	part_files.assign(part_count, std::set<std::string>());
	for(size_t i = 0; i < part_count; i++) {
		// Loading takes a while: the viewer may quit, or interrupt, before.
		if(fxwt::quit_requested()) exit(0);
		handle_deferred_signal();
		double started = monotonic_msec();
		parts.push_back(build_show_part(i, &part_files[i]));
		info("built part %s in %.0f ms", parts.back()->get_name(), monotonic_msec() - started);
	}
	feed_shader_parts(music_fname, cue_fname);
	bool shader_parts = !add_shader_parts(shader_parts_dir, &parts).empty();
	for(dsys::Part *part : parts) {
		dsys::add_part(part);
		info("adding part: %s", part->get_name());
	}

	dsys::start_demo();
	load_show_sync(cue_fname);

	bool music = false;
	if(play_music) {
		int res = sdlvf_init(music_fname);
		if(res == SDLVF_PLAYING) {
			music = true;
		} else if(res != SDLVF_DEVICE_ERROR) {
			error("could not open music: %s", music_fname);
		}
	}
	// The clock follows the music from its first sample; both start here.
	dsys::set_audio_source(music ? music_progress : 0);
	if(director_mode) {
		DirectorSetup setup = {&parts, &part_files, build_show_part, cue_fname, music_fname, ".",
			shader_file_changed, take_up_new_shader_parts};
		director_start(setup);
		// The editor's project offers the shader parts' tracks too.
		int added = 0;
		if(shader_parts && add_offered_tracks(show_project_file, &added) && added > 0) {
			info("%s: %d new tracks of shader parts added", show_project_file, added);
		}
		sync_link_start(sync_host, sync_port);
	}
	// A time past the end was refused before loading; in director mode
	// the seek stays inside the show.
	if(start_at_msec > 0) show_seek((unsigned long)start_at_msec, true);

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
	if(!director_wants_frame()) {
		director_idle(monotonic_msec());
		return;
	}
	unsigned long t = dsys::get_demo_time();
	int res = dsys::update_graphics();
	if(res != 0 && director_active()) {
		director_show_ended(last_frame_time > t ? last_frame_time : t);
	} else if(res == -1) {
		exit(0);
	} else if(res == 0) {
		if(!first_frame_logged) {
			info("first frame drawn %.0f ms after the program started", msec_since_process_start());
			first_frame_logged = true;
		}
		last_frame_time = t;
	}

	if(director_active()) {
		director_frame(monotonic_msec());
	} else if(fps_frame_proc(&fps, timer_getmsec(&timer))) {
		console_status("fps: %f", fps.fps);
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
	director_release();
	destroy_graphics_context();
	end_console_status();
}
