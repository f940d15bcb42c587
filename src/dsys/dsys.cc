#include "dsys/dsys.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <map>
#include <string>

#include "common/log.h"
#include "common/timer.h"
#include "dsys/cmd.h"
#include "dsys/fx.h"
#include "dsys/script.h"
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
Timer timer;      // the demo clock
char script_fname[256] = "demoscript";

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
	const GraphicsInitParameters *gip = get_graphics_init_parameters();
	int w = gip->x, h = gip->y;

	clean_up();
	rtex_size_x = best_tex_size(w - 1);
	rtex_size_y = best_tex_size(h - 1);

	info("allocating dsys render targets:");
	for(int i = 0; i < 4; i++) {
		// Targets 0 and 1 hold the whole screen; 2 and 3 are for smaller
		// pictures.
		int tx = i < 2 ? rtex_size_x * 2 : rtex_size_x;
		int ty = i < 2 ? rtex_size_y * 2 : rtex_size_y;
		tex[i] = new Texture(tx, ty, TEX_DIM_2D);
		info("  %d - %dx%d", i, tx, ty);

		tex_mat[i].reset_identity();
		if(i < 2) {
			tex_mat[i].set_scaling(Vector4((float)w / tx, (float)h / ty, 1, 1));
		}
	}

	timer_reset(&timer);
	set_demo_script("demoscript");
	cmd::register_commands();
	return true;
}

void clean_up()
{
	cmd::destroy_effects();
	for(int i = 0; i < 4; i++) {
		if(tex[i]) {
			delete_texture(tex[i]);
			delete tex[i];
			tex[i] = 0;
		}
	}
}

bool start_demo()
{
	end_demo();
	if(!(ds = open_script(script_fname))) {
		return false;
	}
	timer_reset(&timer);
	timer_start(&timer);
	demo_running = true;
	return true;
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
	if(!(ds = open_script(script_fname))) {
		return false;
	}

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
	return seq_render ? seq_time : timer_getmsec(&timer);
}

int update_graphics()
{
	if(!demo_running) return 1;

	unsigned long t = get_demo_time();

	// Every due command runs before the frame, in file order, at the same t.
	Command cmd;
	int res;
	while((res = get_next_command(ds, &cmd, t)) == 0) {
		const char *name = cmd.argc > 0 ? cmd.argv[0] : 0;
		const char **args = cmd.argc > 0 ? (const char**)cmd.argv + 1 : 0;
		if(!cmd::command(cmd.type, name, args)) {
			error("error in demoscript command execution!");
		}
		free_command(&cmd);
		if(!demo_running) break;
	}

	if(res == 1 && demo_running) {
		clear(Color(0, 0, 0, 1));
		clear_zbuffer_stencil(1.0, 0);
		update_running_parts();
		apply_image_fx(t);
		if(seq_render) {
			capture_sequence_frame();
			seq_time += seq_dt;
		}
		flip();
		return 0;
	}

	end_demo();
	return -1;
}

void update_running_parts()
{
	for(PartMap::iterator it = running.begin(); it != running.end(); ++it) {
		it->second->update_graphics();
	}
}

void add_part(Part *part)
{
	if(!part->get_name()) {
		error("dsys::add_part - trying to add a nameless part...");
		return;
	}
	parts[part->get_name()] = part;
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
