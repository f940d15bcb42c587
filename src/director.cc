/*
 * Runs the interactive director over the dsys show. Keys pause it, seek by bars and sections of
 * the music grid, mark or pick loops and reload files, while each frame keeps a loop going, polls
 * the watched folder and refreshes the title. Its state lives in file-level variables that
 * director_start fills; director_key and director_frame return at once until it has run. Changed
 * files are sorted by kind: the script is reloaded whole, shaders and textures go to their
 * managers, and a file a part has read rebuilds that part once it loads cleanly. Every seek goes
 * through show_seek, which keeps the time inside the script and can replay a little of the past
 * first.
 */
#include "director.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include <SDL/SDL.h>

#include "common/dir_watch.h"
#include "common/log.h"
#include "common/time_arg.h"
#include "dsys/dsys.h"
#include "dsys/part.h"
#include "fxwt/fxwt.h"
#include "gfx/curve_file.h"
#include "gfx/curves.h"
#include "music_grid.h"
#include "quelmar/ply.h"
#include "quelmar/psys_params.h"
#include "quelmar/scene.h"
#include "quelmar/scene_loader.h"
#include "quelmar/shaders.h"
#include "quelmar/texman.h"
#include "sdlvf.h"

namespace {

// How often the title and the console line are rewritten.
const double title_interval_ms = 100;
// The shortest loop; two marks closer than this loop the current section.
const unsigned long min_loop_ms = 100;

// Set by director_start and never cleared; show_seek clamps to the script's length only while it
// is set.
bool active;
DirectorSetup setup;
MusicGrid grid;
DirWatch watch;

long mark = -1;  // the first mark of a loop being made, -1 for none
// The running loop in show milliseconds; director_frame jumps back to loop_start once the time
// reaches loop_end.
bool looping;
unsigned long loop_start, loop_end;

// Far in the past, so the first director_frame writes the title at once.
double last_title_ms = -1e9;
// The frame time at which the current count of fps_frames began; fps is worked out again once a
// second has passed.
double fps_since_ms;
int fps_frames;
double fps;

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
	// Without a track length, sections starting at 0 and 90000 make the show end at 150000.
	return (unsigned long)(grid.sections.empty() ? 0 : grid.sections.back().start_ms) + 60000;
}

void set_paused(bool pause)
{
	// Asking for the state it already has does nothing, so nothing is logged twice.
	if(pause == dsys::is_paused()) return;
	unsigned long t = dsys::get_demo_time();
	// Without music these do nothing.
	if(!pause) sdlvf_seek(t / 1000.0);  // the picture may have moved meanwhile
	sdlvf_pause(pause);
	dsys::set_paused(pause);
	info("director: %s at %s", pause ? "paused" : "playing", time_text(t).c_str());
}

// Cycles through three states: a running loop is turned off; with no mark, the current time
// becomes the mark; with a mark, the loop between the mark and now starts.
void toggle_loop_mark()
{
	unsigned long t = dsys::get_demo_time();
	if(looping) {
		looping = false;
		mark = -1;
		info("director: loop off");
		return;
	}
	if(mark < 0) {
		mark = (long)t;
		info("director: loop marked at %s; 'l' again marks its end", time_text(t).c_str());
		return;
	}
	// Marks may come in either order: 8000 and then 4000 loop from 4000 to 8000.
	unsigned long a = std::min((unsigned long)mark, t), b = std::max((unsigned long)mark, t);
	mark = -1;
	// Marks closer than min_loop_ms, such as 4000 and 4050, loop the whole section around the
	// current time instead.
	if(b - a < min_loop_ms) {
		std::string name;
		section_at(grid, t, show_length(), &a, &b, &name);
	}
	loop_start = a;
	loop_end = b;
	looping = true;
	info("director: looping %s to %s", time_text(a).c_str(), time_text(b).c_str());
	// Jumps to the loop's start at once, without warming.
	show_seek(loop_start, false);
}

void loop_section()
{
	// Shift+l while a loop runs turns it off, through the first branch of toggle_loop_mark.
	if(looping) {
		toggle_loop_mark();
		return;
	}
	std::string name;
	// No seek follows, because the current time already lies inside the section being looped.
	section_at(grid, dsys::get_demo_time(), show_length(), &loop_start, &loop_end, &name);
	looping = true;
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

	char title[512];
	snprintf(title, sizeof title, "%s  %s  %s  %s  %.1f fps%s%s", time_text(t).c_str(),
			bar_beat(grid, t).c_str(), section.empty() ? "-" : section.c_str(),
			parts.empty() ? "-" : parts.c_str(), fps, dsys::is_paused() ? "  [paused]" : "",
			looping ? "  [loop]" : mark >= 0 ? "  [mark]" : "");
	fxwt::set_window_title(title);
	// "\033[K" erases what an older, longer line left at the end, and "\r" returns to the line's
	// start, so the next title writes over this one.
	fprintf(stderr, "%s\033[K\r", title);
	last_title_ms = now_ms;
}

// Whether a changed file a part depends on reads cleanly now; a part is
// rebuilt only from files that do, so a broken file never takes it down.
bool file_reads(const std::string &path)
{
	const char *p = path.c_str();
	// Each known kind is loaded with the loader the parts use, and the result is dropped; only
	// whether the load succeeded counts.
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
	// The slot is emptied as soon as the old part is deleted, so it never holds a deleted pointer
	// while setup.rebuild runs.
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
	FILE *fp = fopen(fname, "r");
	if(!fp) {
		error("%s: cannot be read; the previous script runs on", fname);
		return;
	}
	std::string text;
	char buf[4096];
	size_t n;
	while((n = fread(buf, 1, sizeof buf, fp)) > 0) text.append(buf, n);
	fclose(fp);

	std::string problem;
	// The whole text goes in at once; on refusal, problem holds the reason that is logged below.
	if(dsys::reload_script(text.c_str(), &problem)) {
		info("%s reloaded", fname);
	} else {
		error("%s: %s; the previous script runs on", fname, problem.c_str());
	}
}

}  // namespace

void director_start(const DirectorSetup &s)
{
	// setup is copied, but its parts and part_files pointers are shared with the caller, and
	// rebuild_part and director_reload change those in place.
	setup = s;
	active = true;
	load_music_grid(setup.cue_file, &grid);
	if(watch.start(setup.watch_dir)) {
		info("director: watching %s for changes", setup.watch_dir);
	}
	info("director: space pause, left/right bar, page up/down section, home start, "
			"l loop marks, shift+l loop section, r reload all");
}

bool director_active()
{
	return active;
}

void show_seek(unsigned long t, bool warm)
{
	if(active) {
		// The director stays inside the show.
		unsigned long end = dsys::script_length();
		// With a script of 90000 ms, a seek to 95000 lands at 89999.
		if(end > 0 && t >= end) t = end - 1;
	}
	sdlvf_seek(t / 1000.0);  // nothing without music
	if(warm) {
		// Particle systems need a past to look as they do when played.
		for(unsigned long back : {1500ul, 1000ul, 500ul}) {
			if(t < back) continue;
			// A frame is drawn only where the seek succeeded.
			if(dsys::seek_demo(t - back)) dsys::draw_frame(t - back, false);
		}
	}
	dsys::seek_demo(t);
}

bool director_key(int key)
{
	if(!active) return false;
	unsigned long t = dsys::get_demo_time();
	switch(key) {
	case SDLK_SPACE:
		set_paused(!dsys::is_paused());
		return true;
	case SDLK_LEFT:
		show_seek(previous_bar(grid, t), true);
		return true;
	case SDLK_RIGHT:
		show_seek(next_bar(grid, t), true);
		return true;
	case SDLK_PAGEUP:
		show_seek(previous_section(grid, t), true);
		return true;
	case SDLK_PAGEDOWN:
		show_seek(next_section(grid, t), true);
		return true;
	case SDLK_HOME:
		show_seek(0, false);
		return true;
	case 'l':
		if(SDL_GetModState() & KMOD_SHIFT) {
			loop_section();
		} else {
			toggle_loop_mark();
		}
		return true;
	case 'r':
		{
			info("director: reloading everything");
			std::vector<std::string> all;
			// Every file under the watched folder counts as changed, so "r" goes through the same
			// path as watched changes.
			walk_tree(setup.watch_dir, [&all](const std::string &rel, bool is_dir) {
				if(!is_dir) all.push_back(rel);
			});
			director_reload(all);
		}
		return true;
	default:
		return false;
	}
}

void director_frame(double frame_ms)
{
	if(!active) return;

	// Checked before the poll, so a loop that ended wraps even on a frame that also reloads.
	if(looping && dsys::get_demo_time() >= loop_end) {
		show_seek(loop_start, false);
	}

	std::vector<std::string> changed = watch.poll();
	if(!changed.empty()) director_reload(changed);

	fps_frames++;
	// 60 frames over 1000 ms give 60 fps; 30 frames over 1200 ms give 25.
	if(frame_ms - fps_since_ms >= 1000) {
		fps = fps_frames * 1000.0 / (frame_ms - fps_since_ms);
		fps_frames = 0;
		fps_since_ms = frame_ms;
	}
	if(frame_ms - last_title_ms >= title_interval_ms) update_title(frame_ms);
}

void director_show_ended(unsigned long end_ms)
{
	// An end of 90000 pauses at 89999; an end of 0 stays at 0.
	unsigned long t = end_ms > 0 ? end_ms - 1 : 0;
	info("director: the show has ended; paused at %s (Home starts it again)", time_text(t).c_str());
	sdlvf_seek(t / 1000.0);
	// When dsys::rerun_demo refuses, nothing more is done: no warm seek and no pause.
	if(!dsys::rerun_demo(t)) return;
	show_seek(t, true);
	if(!dsys::is_paused()) set_paused(true);
}

void director_reload(const std::vector<std::string> &changed)
{
	// Taken before any rebuild, so the show returns to the moment it was at.
	unsigned long t = dsys::get_demo_time();
	bool script = false;
	std::set<size_t> rebuild;
	std::set<size_t> refused;

	for(const std::string &path : changed) {
		// Compared as text, so the watcher's path has to match the script name exactly.
		if(path == dsys::get_demo_script()) {
			script = true;
		} else if(starts_with(path, "sdr/")) {
			// A zero from reload_shader_file is taken to mean that no program uses the file.
			if(reload_shader_file(path.c_str()) == 0) {
				info("%s: changed; no program uses it", path.c_str());
			}
		} else if(starts_with(path, "data/img/") && reload_texture_file(path.c_str()) != 0) {
			// Taken up by the texture manager, or refused with a warning.
		} else {
			bool used = false;
			// One file may feed several parts; each part is rebuilt or refused on its own.
			for(size_t i = 0; i < setup.part_files->size(); i++) {
				if(!(*setup.part_files)[i].count(path)) continue;
				used = true;
				if(file_reads(path)) {
					rebuild.insert(i);
				} else {
					refused.insert(i);
					error("%s: cannot be read; part %s keeps the previous version",
							path.c_str(), (*setup.parts)[i]->get_name());
				}
			}
			if(!used && starts_with(path, "data/")) {
				info("%s: changed; nothing in the show has read it", path.c_str());
			} else if(path == "quelmar.conf") {
				info("%s: changed; the display configuration is read at start only", path.c_str());
			}
		}
	}

	// A part with one broken file is not rebuilt from its good ones.
	for(size_t i : refused) rebuild.erase(i);
	// rebuild is a set, so a part is rebuilt at most once per call, however many of its files
	// changed.
	for(size_t i : rebuild) rebuild_part(i);

	if(script) {
		reload_script();  // rebuilds the state at t itself
	} else if(!rebuild.empty()) {
		// The show is sought back to t with warming, bringing the rebuilt parts to that moment.
		show_seek(t, true);
	}
}
