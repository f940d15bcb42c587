#include "dsys/dsys.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/timer.h"
#include "dsys/demo_clock.h"
#include "dsys/cmd.h"
#include "dsys/fx.h"
#include "dsys/phase_probe.h"
#include "dsys/script.h"
#include "dsys/show_fade.h"
#include "image/image.h"
#include "quelmar/draw.h"
#include "quelmar/gfx_context.h"
#include "quelmar/render_state.h"
#include "quelmar/screen_capture.h"
#include "quelmar/texman.h"
#include "quelmar/texture.h"

namespace dsys {

Texture *tex[4];
Matrix4x4 tex_mat[4];
int rtex_size_x, rtex_size_y;

namespace {

// Keyed by std::string, so the keys stay valid when a part is renamed or
// freed.
typedef std::map<std::string, Part*> PartMap;

PartMap parts;    // every registered part under its name
PartMap running;  // running parts under the name they were started with

DemoScript *ds;
bool demo_running;
DemoClock clock;  // the demo clock
char script_fname[256] = "demoscript";
// The script being run, as read when the demo started or last reloaded: a
// broken edit of the file on disk leaves it running.
std::string script_text;

// Where the clock's time comes from: the monotonic clock and, while music
// plays, the music's progress.
double (*now_source)() = monotonic_msec;
AudioProgressSource audio_source;

// While a script command runs, the demo time it sees is its own line's
// time, so parts start where the script puts them whatever the frame rate,
// and a seek rebuilds the same state as playing. While a frame is drawn it
// is the frame's time, which every part and effect of the frame shares.
// -1: none, the clock is read.
long time_override = -1;

// How every registered part was when the demo started, so that a seek can
// undo what the script has done to names, targets and clear flags.
struct PartState {
	std::string name;
	Part *part;
	RenderTarget target;
	bool clear;
};
std::vector<PartState> initial_parts;

// Sequence rendering: the demo time is seq_time, which advances by seq_dt
// per frame, and the frames are saved in seq_dir. The working directory
// stays curr_dir between frames, so the script and the parts still find
// their files by relative names; only the capture itself runs in seq_dir.
bool seq_render;
unsigned long seq_time, seq_dt;
char curr_dir[2048];
char seq_dir[4096];

// Saves the current frame into seq_dir under the next screenshot name.
void capture_sequence_frame()
{
	if(chdir(seq_dir) == -1) {
		error("render_demo: cannot enter directory %s: %s", seq_dir, strerror(errno));
		return;
	}
	screen_capture(0, IMG_FMT_TGA);
	if(chdir(curr_dir) == -1) {
		error("render_demo: cannot return to directory %s: %s", curr_dir, strerror(errno));
	}
}

void close_demo_script()
{
	close_script(ds);
	ds = 0;
}

// The whole file into text; false after logging when it cannot be read.
bool read_script_file(const char *fname, std::string *text)
{
	FILE *fp = fopen(fname, "r");
	struct stat st;
	if(!fp || fstat(fileno(fp), &st) == -1 || S_ISDIR(st.st_mode)) {
		error("could not open demo script %s: %s", fname, fp ? strerror(EISDIR) : strerror(errno));
		if(fp) fclose(fp);
		return false;
	}
	text->clear();
	char buf[4096];
	size_t n;
	while((n = fread(buf, 1, sizeof buf, fp)) > 0) {
		text->append(buf, n);
	}
	bool ok = !ferror(fp);
	fclose(fp);
	if(!ok) error("could not read demo script %s", fname);
	return ok;
}

void remember_initial_parts()
{
	initial_parts.clear();
	for(PartMap::iterator it = parts.begin(); it != parts.end(); ++it) {
		Part *p = it->second;
		initial_parts.push_back({it->first, p, p->get_target(), p->get_clear()});
	}
}

// Stops every part and gives each back the name, target and clear flag it
// had when the demo started; script effects are dropped.
void restore_initial_parts()
{
	while(!running.empty()) {
		Part *p = running.begin()->second;
		running.erase(running.begin());
		p->stop();
	}
	cmd::destroy_effects();
	for(PartState &ps : initial_parts) {
		Part *p = ps.part;
		if(!p) continue;
		for(PartMap::iterator it = parts.begin(); it != parts.end();) {
			if(it->second == p) {
				it = parts.erase(it);
			} else {
				++it;
			}
		}
		if(!p->get_name() || ps.name != p->get_name()) p->set_name(ps.name.c_str());
		p->set_target(ps.target);
		p->set_clear(ps.clear);
		parts[ps.name] = p;
	}
}

}  // namespace

int run_due_commands(unsigned long t)
{
	if(!demo_running) return -1;
	Command cmd;
	int res;
	unsigned long prev = 0;
	while((res = get_next_command(ds, &cmd, t)) == 0) {
		// A line without a time runs where it stands in the file.
		unsigned long at = cmd.time > prev ? cmd.time : prev;
		prev = at;
		const char *name = cmd.argc > 0 ? cmd.argv[0] : 0;
		const char **args = cmd.argc > 0 ? (const char**)cmd.argv + 1 : 0;
		time_override = (long)at;
		if(!cmd::command(cmd.type, name, args)) {
			error("error in demoscript command execution!");
		}
		time_override = -1;
		free_command(&cmd);
		if(!demo_running) return -1;
	}
	return res == 1 ? 0 : -1;
}

namespace {

// Runs the kept script from its start again up to t, on parts given back
// their starting state.
bool restart_at(unsigned long t)
{
	close_demo_script();
	restore_initial_parts();
	if(!(ds = open_script_text(script_fname, script_text.c_str()))) {
		demo_running = false;
		return false;
	}
	clock.seek((double)t, now_source());
	// The commands up to t were logged when they first ran; the replay
	// only says what went wrong.
	int verbosity = get_verbosity(), log_verbosity = get_log_verbosity();
	set_verbosity(verbosity < 2 ? verbosity : 2);
	set_log_verbosity(log_verbosity < 2 ? log_verbosity : 2);
	int res = run_due_commands(t);
	set_verbosity(verbosity);
	set_log_verbosity(log_verbosity);
	if(res < 0) {
		// The script ends at or before t.
		end_demo();
		return false;
	}
	return true;
}

double clock_reading()
{
	AudioProgress audio;
	bool music = audio_source && audio_source(&audio);
	return clock.read(now_source(), music ? &audio : 0);
}

void release_targets()
{
	for(int i = 0; i < 4; i++) {
		if(tex[i]) {
			delete_texture(tex[i]);
			delete tex[i];
			tex[i] = 0;
		}
	}
}

}  // namespace

int best_tex_size(int n)
{
	int size = 64;
	while(size < 2048 && size * 2 <= n) {
		size *= 2;
	}
	return size;
}

bool init()
{
	clean_up();
	create_render_targets();
	clock.start(now_source());
	set_demo_script("demoscript");
	cmd::register_commands();
	register_show_fade();
	return true;
}

namespace {

// Target i's texture size for the sizes in rtex_size_x and rtex_size_y:
// targets 0 and 1 hold the whole screen, 2 and 3 smaller pictures.
void target_size(int i, int *tx, int *ty)
{
	*tx = i < 2 ? rtex_size_x * 2 : rtex_size_x;
	*ty = i < 2 ? rtex_size_y * 2 : rtex_size_y;
}

int picture_w[4], picture_h[4];  // what each target holds (target_picture_size)
float draw_scale = 1.0f;

// Picks the target sizes for the frame in force and maps targets 0 and 1
// onto it.
void size_targets_for_frame()
{
	const GraphicsInitParameters *gip = get_graphics_init_parameters();
	int w = gip->x, h = gip->y;
	rtex_size_x = best_tex_size(w - 1);
	rtex_size_y = best_tex_size(h - 1);
	for(int i = 0; i < 4; i++) set_target_picture_size(i, w, h);
}

// Fills a render target with black at tx by ty. A target starts so: an
// effect that reads past what a part drew into it (a bloom's taps at the
// frame's edge, where the target is larger than the frame) finds nothing
// there, not the banded picture that marks a missing texture.
void fill_black(Texture *target, int tx, int ty)
{
	Buffer<unsigned int> black;
	black.data = new unsigned int[(size_t)tx * ty]();
	black.width = tx;
	black.height = ty;
	target->set_pixel_data(black);
}

}  // namespace

void set_target_picture_size(int t, int w, int h)
{
	if(t < 0 || t > 3) return;
	picture_w[t] = w;
	picture_h[t] = h;
	int tx, ty;
	target_size(t, &tx, &ty);
	tex_mat[t].reset_identity();
	if(t < 2) tex_mat[t].set_scaling(Vector4((float)w / tx, (float)h / ty, 1, 1));
}

void target_picture_size(int t, int *w, int *h)
{
	const GraphicsInitParameters *gip = get_graphics_init_parameters();
	bool known = t >= 0 && t <= 3 && picture_w[t] > 0;
	*w = known ? picture_w[t] : gip->x;
	*h = known ? picture_h[t] : gip->y;
}

float drawing_scale()
{
	return draw_scale;
}

void set_drawing_scale(float scale)
{
	draw_scale = scale;
}

void create_render_targets()
{
	release_targets();
	size_targets_for_frame();
	info("allocating dsys render targets:");
	for(int i = 0; i < 4; i++) {
		int tx, ty;
		target_size(i, &tx, &ty);
		tex[i] = new Texture(-1, -1, TEX_DIM_2D);
		fill_black(tex[i], tx, ty);
		info("  %d - %dx%d", i, tx, ty);
	}
}

void resize_render_targets()
{
	if(!tex[0]) return;  // not made yet, or destroyed
	size_targets_for_frame();
	// The same texture objects at their new sizes: script effects keep
	// pointers to them.
	info("resizing dsys render targets:");
	for(int i = 0; i < 4; i++) {
		int tx, ty;
		target_size(i, &tx, &ty);
		if(tex[i]->buffer.width == tx && tex[i]->buffer.height == ty) continue;
		fill_black(tex[i], tx, ty);
		info("  %d - %dx%d", i, tx, ty);
	}
}

void clean_up()
{
	cmd::destroy_effects();
	release_targets();
}

bool start_demo()
{
	end_demo();
	if(!read_script_file(script_fname, &script_text)) {
		return false;
	}
	if(!(ds = open_script_text(script_fname, script_text.c_str()))) {
		return false;
	}
	remember_initial_parts();
	clock.start(now_source());
	demo_running = true;
	return true;
}

bool seek_demo(unsigned long t)
{
	if(!demo_running || seq_render) return false;
	return restart_at(t);
}

bool rerun_demo(unsigned long t)
{
	if(seq_render || script_text.empty()) return false;
	demo_running = true;
	return restart_at(t);
}

unsigned long script_length()
{
	return script_text_length(script_fname, script_text.c_str());
}

unsigned long script_text_length(const char *name, const char *text)
{
	DemoScript *scan = open_script_text(name, text);
	unsigned long last = 0;
	Command cmd;
	while(scan && get_next_command(scan, &cmd, (unsigned long)-1) == 0) {
		if(cmd.time > last) last = cmd.time;
		free_command(&cmd);
	}
	close_script(scan);
	return last;
}

bool check_script(const char *text, std::string *problem)
{
	DemoScript *check = open_script_text(script_fname, text);
	if(!check) {
		*problem = "out of memory";
		return false;
	}
	std::set<std::string> names;
	for(PartState &ps : initial_parts) names.insert(ps.name);
	for(PartMap::iterator it = parts.begin(); it != parts.end(); ++it) names.insert(it->first);

	bool ok = true;
	int commands = 0;
	Command cmd;
	// Invalid lines are skipped by the reader, which keeps the first.
	while(ok && !check->bad_line && get_next_command(check, &cmd, (unsigned long)-1) == 0) {
		commands++;
		long line = check->line;
		const char *name = cmd.argc > 0 ? cmd.argv[0] : 0;
		const char **args = cmd.argc > 0 ? (const char**)cmd.argv + 1 : 0;
		std::string why;
		if(!cmd::check_command(cmd.type, name, args, &names, &why)) {
			*problem = "line " + std::to_string(line) + ": " + why;
			ok = false;
		}
		free_command(&cmd);
	}
	if(ok && check->bad_line) {
		*problem = "line " + std::to_string(check->bad_line) + ": " + check->bad_reason;
		ok = false;
	}
	if(ok && commands == 0) {
		// It would end the show before its first frame.
		*problem = "it holds no command";
		ok = false;
	}
	close_script(check);
	return ok;
}

bool reload_script(const char *text, std::string *problem)
{
	if(!check_script(text, problem)) return false;
	script_text = text;
	if(demo_running && !seq_render) {
		seek_demo(get_demo_time());
	}
	return true;
}

void set_paused(bool pause)
{
	clock.set_paused(pause, now_source());
}

bool is_paused()
{
	return clock.is_paused();
}

void set_clock_sources(double (*now)(), AudioProgressSource audio)
{
	now_source = now ? now : monotonic_msec;
	audio_source = audio;
	clock.seek(0, now_source());
}

void set_audio_source(AudioProgressSource audio)
{
	audio_source = audio;
}

bool render_demo(int fps, const char *dir)
{
	end_demo();
	if(fps <= 0) {
		error("render_demo: invalid frame rate %d", fps);
		return false;
	}
	if(!getcwd(curr_dir, sizeof curr_dir)) {
		error("render_demo: cannot get the current directory: %s", strerror(errno));
		return false;
	}
	if(!read_script_file(script_fname, &script_text)
			|| !(ds = open_script_text(script_fname, script_text.c_str()))) {
		return false;
	}
	remember_initial_parts();

	struct stat st;
	if(stat(dir, &st) == -1 && mkdir(dir, 0770) == -1) {
		error("render_demo: cannot create directory %s: %s", dir, strerror(errno));
		close_demo_script();
		return false;
	}
	if(!realpath(dir, seq_dir) || chdir(seq_dir) == -1 || chdir(curr_dir) == -1) {
		error("render_demo: cannot enter directory %s: %s", dir, strerror(errno));
		close_demo_script();
		return false;
	}

	seq_render = true;
	seq_time = 0;
	seq_dt = 1000 / fps;
	demo_running = true;
	return true;
}

void end_demo()
{
	seq_render = false;
	if(demo_running) {
		close_demo_script();
		demo_running = false;
	}
}

void set_demo_script(const char *fname)
{
	strncpy(script_fname, fname ? fname : "", sizeof script_fname - 1);
	script_fname[sizeof script_fname - 1] = 0;
}

const char *get_demo_script()
{
	return script_fname;
}

unsigned long get_demo_time()
{
	if(time_override >= 0) return (unsigned long)time_override;
	return seq_render ? seq_time : (unsigned long)clock_reading();
}

namespace {

void (*frame_overlay)();  // drawn over every finished frame, or null

}  // namespace

void set_frame_overlay(void (*draw)())
{
	frame_overlay = draw;
}

int update_graphics()
{
	if(!demo_running) return 1;

	unsigned long t = get_demo_time();

	// Every due command runs before the frame, in file order.
	if(run_due_commands(t) == 0 && demo_running) {
		draw_frame(t, true);
		// A sequence's frames are the show alone: captured before the overlay.
		if(seq_render) {
			capture_sequence_frame();
			seq_time += seq_dt;
		}
		if(frame_overlay) frame_overlay();
		flip();
		return 0;
	}

	end_demo();
	return -1;
}

namespace {

struct DrawnArea {
	bool known;
	int rect[4];
};
DrawnArea target_area[4];

}  // namespace

void set_target_drawn_area(int t, const int *rect)
{
	if(t < 0 || t > 3) return;
	target_area[t].known = rect != 0;
	for(int i = 0; rect && i < 4; i++) target_area[t].rect[i] = rect[i];
}

bool target_drawn_area(int t, int *rect)
{
	if(t < 0 || t > 3 || !target_area[t].known) return false;
	for(int i = 0; i < 4; i++) rect[i] = target_area[t].rect[i];
	return true;
}

void draw_frame(unsigned long t, bool effects)
{
	for(int i = 0; i < 4; i++) set_target_drawn_area(i, 0);
	time_override = (long)t;
	// A first part that clears covers the frame before anything is drawn on
	// it: it clears the frame itself, or it draws straight into its target
	// and a later part clears the frame (Part::pre_draw). A software
	// renderer would otherwise clear every pixel twice.
	if(running.empty() || !running.begin()->second->get_clear()) {
		clear(Color(0, 0, 0, 1));
		clear_zbuffer_stencil(1.0, 0);
		end_phase("clear");
	}
	update_running_parts();
	if(effects) {
		apply_image_fx(t);
		apply_show_fade(t);
		end_phase("show:fade");
	}
	time_override = -1;
}

std::string running_names()
{
	std::string names;
	for(PartMap::iterator it = running.begin(); it != running.end(); ++it) {
		if(!names.empty()) names += "+";
		names += it->first;
	}
	return names;
}

void update_running_parts()
{
	for(PartMap::iterator it = running.begin(); it != running.end(); ++it) {
		PartMap::iterator next = std::next(it);
		it->second->set_frame_cleared_next(next != running.end() && next->second->get_clear());
		it->second->update_graphics();
		end_phase(it->first.c_str());
	}
}

void advance_running_parts(unsigned long t, unsigned long span, unsigned long step)
{
	if(step == 0) step = 1;
	for(PartMap::iterator it = running.begin(); it != running.end(); ++it) {
		Part *p = it->second;
		unsigned long local = p->local_time(t);
		unsigned long from = local > span ? local - span : 0;
		for(unsigned long lt = from; lt < local; lt += step) p->advance(lt);
		p->advance(local);
	}
}

void add_part(Part *part)
{
	if(!part->get_name()) {
		error("dsys::add_part - trying to add a nameless part...");
		return;
	}
	parts[part->get_name()] = part;
	// A part built again in place of one the demo started with takes its
	// place there.
	for(PartState &ps : initial_parts) {
		if(!ps.part && ps.name == part->get_name()) {
			ps.part = part;
			ps.target = part->get_target();
			ps.clear = part->get_clear();
		}
	}
}

void remove_part(Part *part)
{
	if(part->get_name()) {
		parts.erase(part->get_name());
	}
}

Part *get_part(const char *name)
{
	if(!name) return 0;
	PartMap::iterator it = parts.find(name);
	return it == parts.end() ? 0 : it->second;
}

void start_part(Part *part)
{
	if(!part->get_name()) {
		error("dsys::start_part - trying to start a nameless part...");
		return;
	}
	running[part->get_name()] = part;
	part->start();
}

void stop_part(Part *part)
{
	part->stop();

	const char *name = part->get_name();
	PartMap::iterator it = name ? running.find(name) : running.end();
	if(it == running.end()) {
		error("stop_part() called for unknown part: %s\n", name ? name : "(nameless)");
		return;
	}
	running.erase(it);
}

Part *get_running(const char *name)
{
	if(!name) return 0;
	PartMap::iterator it = running.find(name);
	return it == running.end() ? 0 : it->second;
}

void use_rt_tex(RenderTarget t)
{
	if(t < RT_TEX0 || t > RT_TEX3 || !tex[t]) return;
	set_texture(0, tex[t]);
	set_matrix(XFORM_TEXTURE, tex_mat[t], 0);
}

void forget_part(Part *part)
{
	for(PartState &ps : initial_parts) {
		if(ps.part == part) ps.part = 0;
	}
	for(PartMap *map : {&parts, &running}) {
		for(PartMap::iterator it = map->begin(); it != map->end();) {
			if(it->second == part) {
				it = map->erase(it);
			} else {
				++it;
			}
		}
	}
}

}  // namespace dsys
