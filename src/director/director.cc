#include "director/director.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include <SDL/SDL.h>

#include "common/dir_watch.h"
#include "common/log.h"
#include "common/time_arg.h"
#include "common/whole_file.h"
#include "director/director_notice.h"
#include "director/frame_strip.h"
#include "director/timeline.h"
#include "dsys/dsys.h"
#include "dsys/part.h"
#include "events.h"
#include "fxwt/fxwt.h"
#include "gfx/curve_file.h"
#include "gfx/curves.h"
#include "director/music_grid.h"
#include "quelmar/ply.h"
#include "quelmar/psys_params.h"
#include "quelmar/scene.h"
#include "quelmar/scene_loader.h"
#include "quelmar/shaders.h"
#include "quelmar/texman.h"
#include "sdlvf.h"
#include "director/show_sync.h"

namespace {

// How often the title and the console line are rewritten.
const double title_interval_ms = 100;
// The past a seek gives particle systems, and its step.
const unsigned long particle_past_ms = 1500;
const unsigned long particle_step_ms = 16;
// The shortest loop; two marks closer than this loop the current section.
const unsigned long min_loop_ms = 100;

bool active;
DirectorSetup setup;
MusicGrid grid;
DirWatch watch;

long mark = -1;  // the first mark of a loop being made, -1 for none
bool looping;
bool looping_section;  // the loop is the section Shift+l chose
unsigned long loop_start, loop_end;

double last_title_ms = -1e9;
double fps_since_ms;
int fps_frames;
double fps;

bool stopped;  // the script ran out and could not be started again
bool redraw = true;  // a paused frame must be drawn again

// The last moment of the show that still draws a frame.
unsigned long last_playable_ms()
{
	unsigned long end = dsys::script_length();
	return end > 0 ? end - 1 : 0;
}

// What text editors write beside a file while saving it (swap files,
// backups, lock files, vim's write test): never a file of the show.
bool is_editor_scratch_file(const std::string &path)
{
	size_t slash = path.rfind('/');
	std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
	if(name.empty() || name[0] == '.' || name[0] == '#' || name.back() == '~' || name == "4913") return true;
	for(const char *suffix : {".swp", ".swx", ".swo", ".tmp", ".kate-swp", ".bak"}) {
		size_t n = strlen(suffix);
		if(name.size() >= n && name.compare(name.size() - n, n, suffix) == 0) return true;
	}
	return false;
}

bool starts_with(const std::string &s, const char *prefix)
{
	return s.compare(0, strlen(prefix), prefix) == 0;
}

bool ends_with(const std::string &s, const char *suffix)
{
	size_t n = strlen(suffix);
	return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

std::string time_text(unsigned long t)
{
	char buf[32];
	format_show_time(t, buf, sizeof buf);
	return buf;
}

// Where the last section ends: the track's end, or a minute after its start.
unsigned long show_length()
{
	if(grid.length_ms > 0) return (unsigned long)grid.length_ms;
	return (unsigned long)(grid.sections.empty() ? 0 : grid.sections.back().start_ms) + 60000;
}

void set_paused(bool pause)
{
	if(pause == dsys::is_paused()) return;
	unsigned long t = dsys::get_demo_time();
	// Without music these do nothing.
	if(!pause) sdlvf_seek(t / 1000.0);  // the picture may have moved meanwhile
	sdlvf_pause(pause);
	dsys::set_paused(pause);
	info("director: %s at %s", pause ? "paused" : "playing", time_text(t).c_str());
}

void toggle_loop_mark()
{
	unsigned long t = dsys::get_demo_time();
	if(looping) {
		looping = false;
		looping_section = false;
		mark = -1;
		info("director: loop off");
		return;
	}
	if(mark < 0) {
		mark = (long)t;
		info("director: loop marked at %s; 'l' again marks its end", time_text(t).c_str());
		return;
	}
	unsigned long a = std::min((unsigned long)mark, t), b = std::max((unsigned long)mark, t);
	mark = -1;
	if(b - a < min_loop_ms) {
		std::string name;
		section_at(grid, t, show_length(), &a, &b, &name);
	}
	loop_start = a;
	loop_end = b;
	looping = true;
	looping_section = false;
	info("director: looping %s to %s", time_text(a).c_str(), time_text(b).c_str());
	show_seek(loop_start, false);
}

// Shift+l: a second press ends the section's loop; over a loop of 'l'
// marks it loops the section instead.
void loop_section()
{
	if(looping && looping_section) {
		toggle_loop_mark();
		return;
	}
	std::string name;
	section_at(grid, dsys::get_demo_time(), show_length(), &loop_start, &loop_end, &name);
	looping = true;
	looping_section = true;
	mark = -1;
	info("director: looping section %s, %s to %s", name.c_str(), time_text(loop_start).c_str(),
			time_text(loop_end).c_str());
}

void update_title(double now_ms)
{
	unsigned long t = dsys::get_demo_time();
	unsigned long s0, s1;
	std::string section;
	section_at(grid, t, show_length(), &s0, &s1, &section);
	std::string parts = dsys::running_names();

	// The rate only once a second has measured it, and not while paused.
	char rate[32] = "";
	if(fps > 0 && !dsys::is_paused()) snprintf(rate, sizeof rate, "  %.1f fps", fps);
	char title[512];
	snprintf(title, sizeof title, "%s  %s  %s  %s%s  tune %.2f%s%s%s%s", time_text(t).c_str(),
			bar_beat(grid, t).c_str(), section.empty() ? "-" : section.c_str(),
			parts.empty() ? "-" : parts.c_str(), rate, foo,
			dsys::is_paused() ? "  [paused]" : "", looping ? "  [loop]" : mark >= 0 ? "  [mark]" : "",
			*sync_link_status() ? "  " : "", sync_link_status());
	fxwt::set_window_title(title);
	console_status("%s", title);
	last_title_ms = now_ms;
}

bool file_loads(const std::string &path);

// Whether a particle description holds at least one setting: an empty
// one would load as every default, a system without its look.
bool has_settings(const char *path)
{
	FILE *fp = fopen(path, "r");
	if(!fp) return false;
	char line[512];
	bool found = false;
	while(!found && fgets(line, sizeof line, fp)) {
		const char *s = line + strspn(line, " \t");
		found = *s != '#' && strchr(s, ':') != 0;
	}
	fclose(fp);
	return found;
}

// Whether a changed file a part depends on reads cleanly now: loaded on
// its own, it must load, and without a single warning or error (a value
// skipped, a texture missing, a scene cut short). A part is rebuilt only
// from files that do, so a broken file never takes it down. *why: the
// first thing that went wrong.
bool file_reads(const std::string &path, std::string *why)
{
	unsigned long problems = log_problem_count();
	bool loaded = file_loads(path);
	if(log_problem_count() != problems) {
		// The loader's own message, without its "W: " or "E: ".
		*why = last_log_problem() + 3;
	} else if(!loaded) {
		*why = "it cannot be read";
	} else if(ends_with(path, ".psys") && !has_settings(path.c_str())) {
		*why = "it holds no setting";
	} else {
		return true;
	}
	return false;
}

bool file_loads(const std::string &path)
{
	const char *p = path.c_str();
	if(ends_with(path, ".curve")) {
		Curve *c = load_curve(p);
		delete c;
		return c != 0;
	}
	if(ends_with(path, ".psys")) {
		ParticleSysParams psp;
		return psys::load_particle_sys_params(p, &psp);
	}
	if(ends_with(path, ".3ds")) {
		Scene *s = load_scene(p);
		delete s;
		return s != 0;
	}
	if(ends_with(path, ".ply")) {
		TriMesh *m = load_mesh_ply(p);
		delete m;
		return m != 0;
	}
	// Anything else a part read (a picture it loaded itself, say): it
	// will tell when it is built again.
	return true;
}

bool rebuild_part(size_t index)
{
	dsys::Part *old = (*setup.parts)[index];
	std::string name = old->get_name() ? old->get_name() : "?";
	delete old;
	(*setup.parts)[index] = 0;
	std::set<std::string> files;
	dsys::Part *part = setup.rebuild(index, &files);
	(*setup.parts)[index] = part;
	(*setup.part_files)[index] = files;
	dsys::add_part(part);
	info("director: part %s built again", name.c_str());
	return true;
}

void reload_script()
{
	const char *fname = dsys::get_demo_script();
	std::string text;
	if(!read_file_whole(fname, &text)) {
		error("%s: cannot be read; the previous script runs on", fname);
		return;
	}

	if(setup.take_up_new_parts) setup.take_up_new_parts();
	std::string problem;
	if(dsys::reload_script(text.c_str(), &problem)) {
		info("%s reloaded", fname);
		timeline_script_taken(text);
		if(stopped) {
			// The show had run out under the old script: start it here.
			unsigned long t = std::min(dsys::get_demo_time(), last_playable_ms());
			stopped = !dsys::rerun_demo(t);
			if(!stopped) show_seek(t, true);
		}
	} else {
		error("%s: %s; the previous script runs on", fname, problem.c_str());
	}
}

// A seek the show maker asked for: where it lands, once.
void seek_by_key(unsigned long to, const char *what)
{
	show_seek(to, to > 0);
	unsigned long t = dsys::get_demo_time();
	info("director: to %s %s (%s)", what, time_text(t).c_str(), bar_beat(grid, t).c_str());
}

// What the director draws over the show: never part of a screenshot.
void draw_overlays()
{
	timeline_draw();
	frame_strip_draw();
	notice_draw();
}

}  // namespace

void director_start(const DirectorSetup &s)
{
	setup = s;
	active = true;
	load_music_grid(setup.cue_file, &grid);
	if(watch.start(setup.watch_dir)) {
		info("director: watching %s for changes", setup.watch_dir);
	}
	// An expose needs the picture again, paused or not.
	fxwt::set_display_handler(director_request_frame);
	dsys::set_frame_overlay(draw_overlays);
	timeline_start(dsys::get_demo_script(), setup.music_file);
	for(const std::string &path : shader_stand_in_files()) {
		notice_file(path, path + ": does not compile; a magenta stand-in draws in its place");
	}
	info("director: space pause, left/right bar, page up/down section, home start, "
			"l loop marks, shift+l loop section, r reload all, tab timeline, f frame times");
}

bool director_active()
{
	return active;
}

void director_set_paused(bool pause)
{
	if(!active) return;
	set_paused(pause);
	redraw = true;
}

void show_seek(unsigned long t, bool warm)
{
	if(active) {
		// The director stays inside the show.
		t = std::min(t, last_playable_ms());
		redraw = true;
		if(looping && (t < loop_start || t >= loop_end)) {
			// A jump out of the loop leaves it, rather than being undone by it.
			info("director: left the loop of %s to %s for %s; l or Shift+l loops again",
					time_text(loop_start).c_str(), time_text(loop_end).c_str(), time_text(t).c_str());
			looping = false;
			looping_section = false;
		}
	}
	sdlvf_seek(t / 1000.0);  // nothing without music
	if(!dsys::seek_demo(t)) return;
	// Particle systems need a past to look as they do when played: their
	// last second and a half, simulated at a frame's step, undrawn.
	if(warm) dsys::advance_running_parts(t, particle_past_ms, particle_step_ms);
}

bool director_key(int key)
{
	if(!active) return false;
	redraw = true;  // whatever the key does, the picture may change
	if(timeline_key(key)) return true;
	unsigned long t = dsys::get_demo_time();
	switch(key) {
	case SDLK_SPACE:
		if(sync_link_holds_pause()) {
			// The editor cannot be told: were the show to pause alone,
			// the two would disagree from then on.
			info("director: a sync editor is connected and plays and pauses the show; press Space there");
			return true;
		}
		set_paused(!dsys::is_paused());
		return true;
	case SDLK_LEFT:
		seek_by_key(previous_bar(grid, t), "bar");
		return true;
	case SDLK_RIGHT:
		seek_by_key(next_bar(grid, t), "bar");
		return true;
	case SDLK_PAGEUP:
		seek_by_key(previous_section(grid, t), "section");
		return true;
	case SDLK_PAGEDOWN:
		{
			unsigned long to = next_section(grid, t);
			if(to <= t || to > last_playable_ms()) {
				info("director: %s is in the last section; no section follows", time_text(t).c_str());
			} else {
				seek_by_key(to, "section");
			}
		}
		return true;
	case SDLK_HOME:
		seek_by_key(0, "start");
		return true;
	case 'l':
		if(SDL_GetModState() & KMOD_SHIFT) {
			loop_section();
		} else {
			toggle_loop_mark();
		}
		return true;
	case 'f':
		frame_strip_show(!frame_strip_shown());
		info("director: frame times %s", frame_strip_shown() ? "shown" : "hidden");
		return true;
	case 'r':
		{
			std::vector<std::string> all;
			walk_tree(setup.watch_dir, [&all](const std::string &rel, bool is_dir) {
				if(!is_dir) all.push_back(rel);
			});
			// One line for the reload, not one for every file read: what
			// goes wrong is still said, file by file.
			int console = get_verbosity(), file = get_log_verbosity();
			set_verbosity(std::min(console, 2));
			set_log_verbosity(std::min(file, 2));
			unsigned long problems = log_problem_count();
			director_reload(all);
			set_verbosity(console);
			set_log_verbosity(file);
			unsigned long failed = log_problem_count() - problems;
			info("director: reloaded everything (%zu files, at %s)%s", all.size(),
					time_text(dsys::get_demo_time()).c_str(),
					failed ? "; the problems are above" : "");
		}
		return true;
	default:
		return false;
	}
}

void director_request_frame()
{
	redraw = true;
}

bool director_wants_frame()
{
	if(!active) return true;
	if(!dsys::is_paused() && !stopped) {
		frame_strip_frame_begins();
		return true;
	}
	bool want = redraw;
	redraw = false;
	if(want) frame_strip_frame_begins();
	return want;
}

void director_idle(double now_ms)
{
	if(!active) return;
	std::vector<std::string> changed = watch.poll();
	if(!changed.empty()) director_reload(changed);
	sync_link_poll(now_ms);
	if(now_ms - last_title_ms >= title_interval_ms) update_title(now_ms);
	// Nothing to draw: wait a little rather than spin.
	SDL_Delay(10);
}

void director_frame(double frame_ms)
{
	if(!active) return;

	if(looping && dsys::get_demo_time() >= loop_end) {
		show_seek(loop_start, false);
	}

	std::vector<std::string> changed = watch.poll();
	if(!changed.empty()) director_reload(changed);
	sync_link_poll(frame_ms);

	frame_strip_frame_drawn(frame_ms);
	timeline_frame_drawn();
	fps_frames++;
	if(frame_ms - fps_since_ms >= 1000) {
		fps = fps_frames * 1000.0 / (frame_ms - fps_since_ms);
		fps_frames = 0;
		fps_since_ms = frame_ms;
	}
	if(frame_ms - last_title_ms >= title_interval_ms) update_title(frame_ms);
}

void director_show_ended(unsigned long end_ms)
{
	// Just before the script's last line: a frame drawn after it (the
	// music runs on, a seek past the end) would end the show again.
	unsigned long last = last_playable_ms();
	unsigned long t = std::min(end_ms > 0 ? end_ms - 1 : 0, last);
	if(!dsys::rerun_demo(t)) {
		// Only a script that runs nothing gets here; it has been reported.
		if(!stopped) error("director: the script shows nothing; write a good one to go on");
		stopped = true;
		if(!dsys::is_paused()) set_paused(true);
		return;
	}
	stopped = false;
	info("director: the show has ended; paused at %s (Home starts it again)", time_text(t).c_str());
	show_seek(t, true);
	if(!dsys::is_paused()) set_paused(true);
	redraw = true;
}

void director_reload(const std::vector<std::string> &changed)
{
	redraw = true;
	unsigned long t = dsys::get_demo_time();
	bool script = false;
	std::set<size_t> rebuild;
	std::set<size_t> refused;

	for(const std::string &path : changed) {
		if(is_editor_scratch_file(path)) continue;  // not the show's
		unsigned long problems = log_problem_count();
		if(path == dsys::get_demo_script()) {
			script = true;
			continue;  // taken up below, with its own notice
		} else if(starts_with(path, "sdr/")) {
			if(reload_shader_file(path.c_str()) == 0) {
				info("%s: changed; no program uses it", path.c_str());
			}
		} else if(setup.part_file_changed && setup.part_file_changed(path)) {
			// A shader part: built again, or the previous one runs on.
		} else if(starts_with(path, "data/img/") && reload_texture_file(path.c_str()) != 0) {
			// Taken up by the texture manager, or refused with a warning.
		} else if(sync_link_file_changed(path)) {
			// A sync track, read again unless an editor is connected.
		} else {
			// Read on its own once, however many parts read it.
			bool used = false, checked = false, reads = false;
			std::string why;
			for(size_t i = 0; i < setup.part_files->size(); i++) {
				if(!(*setup.part_files)[i].count(path)) continue;
				used = true;
				if(!checked) {
					reads = file_reads(path, &why);
					checked = true;
				}
				if(reads) {
					rebuild.insert(i);
				} else {
					refused.insert(i);
					error("%s: refused (%s); part %s keeps the previous version",
							path.c_str(), why.c_str(), (*setup.parts)[i]->get_name());
				}
			}
			if(setup.cue_file && path == setup.cue_file) {
				// Jumps, the title and the timeline follow the new grid.
				MusicGrid read;
				if(load_music_grid(setup.cue_file, &read)) {
					grid = read;
					info("%s reloaded", path.c_str());
					timeline_grid_changed();
				}
			} else if(setup.music_file && path == setup.music_file) {
				info("%s: changed; the music is read at start only", path.c_str());
			} else if(!used && starts_with(path, "data/")) {
				info("%s: changed; nothing in the show has read it", path.c_str());
			} else if(path == "quelmar.conf") {
				info("%s: changed; the display configuration is read at start only", path.c_str());
			}
		}
		// What went wrong with the file stays on the screen until it is
		// taken up cleanly.
		notice_file(path, log_problem_count() != problems ? last_log_problem() + 3 : "");
	}

	// A part with one broken file is not rebuilt from its good ones, nor
	// while a file it read earlier is still broken.
	for(size_t i : refused) rebuild.erase(i);
	for(auto it = rebuild.begin(); it != rebuild.end();) {
		std::string waiting;
		for(const std::string &f : (*setup.part_files)[*it]) {
			if(notice_has(f)) waiting = f;
		}
		if(waiting.empty()) {
			++it;
			continue;
		}
		info("director: part %s waits for %s to be fixed", (*setup.parts)[*it]->get_name(),
				waiting.c_str());
		it = rebuild.erase(it);
	}
	for(size_t i : rebuild) rebuild_part(i);

	if(script) {
		unsigned long problems = log_problem_count();
		reload_script();  // rebuilds the state at t itself
		notice_file(dsys::get_demo_script(), log_problem_count() != problems ? last_log_problem() + 3 : "");
	} else if(!rebuild.empty()) {
		show_seek(t, true);
	}
}

const MusicGrid &director_grid()
{
	return grid;
}

void director_loop_marks(long *loop_mark, bool *loop_on, unsigned long *start, unsigned long *end)
{
	*loop_mark = mark;
	*loop_on = looping;
	*start = loop_start;
	*end = loop_end;
}

void director_clean_frame()
{
	if(!active || (!timeline_shown() && !frame_strip_shown())) return;
	dsys::draw_frame(dsys::get_demo_time(), true);
	notice_draw();
	redraw = true;
}

void director_release()
{
	timeline_release();
	frame_strip_release();
	notice_release();
}
