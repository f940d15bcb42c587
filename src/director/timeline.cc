#include "common/whole_file.h"
#include "director/timeline.h"

#include <math.h>
#include <sys/stat.h>

#include <algorithm>

#include <SDL/SDL.h>

#include "common/log.h"
#include "common/time_arg.h"
#include "director/director.h"
#include "director/director_notice.h"
#include "director/edit_history.h"
#include "director/music_grid.h"
#include "director/pixel_canvas.h"
#include "director/script_edit.h"
#include "director/show_timeline.h"
#include "director/timeline_paint.h"
#include "director/timeline_view.h"
#include "director/waveform.h"
#include "dsys/dsys.h"
#include "quelmar/gfx_context.h"

namespace {

// How near (pixels) the pointer must be to grab the playhead or a bar's end.
const int grab_px = 4;
// The closest zoom: a few bars.
const double min_bars_shown = 4;
// Where refused edits are noted in the window.
const char *const notice_key = "timeline";

bool shown;
std::string script_file;
std::string music_file;
ShowTimeline show;
EditHistory history;
TimelineView view;
bool zoomed;  // the view is the show maker's; otherwise it fits the show
bool first_frame_seen;

// The still picture and what it was painted from.
PixelCanvas canvas;
Texture *still;
struct Painted {
	int w = -1, h = -1;
	double start = -1, span = -1;
	unsigned long script = 0, grid = 0;
	bool wave = false;
	LoopMarks loop;
} painted;
unsigned long script_generation = 1, grid_generation = 1;

// The playhead's label, painted again when its text changes.
PixelCanvas label_canvas;
Texture *label;
std::string label_text;
PixelCanvas drag_canvas;
Texture *drag_label;
std::string drag_text;

enum Drag { DRAG_NONE, DRAG_SCRUB, DRAG_END };
Drag drag;
bool was_playing;       // the music played when the scrub began
int drag_line;          // the START_PART or END_PART line a drag moves
std::string drag_what;  // "END_PART intro"
double drag_time;       // where the dragged end is now

std::string time_text(double t)
{
	char buf[32];
	format_show_time(t < 0 ? 0 : (unsigned long)lround(t), buf, sizeof buf);
	return buf;
}

double show_end()
{
	double end = show.end_ms;
	if(end <= 0) end = director_grid().length_ms;
	return end > 0 ? end : 60000;
}

TimelineLayout layout()
{
	const GraphicsInitParameters *gp = get_graphics_init_parameters();
	return layout_timeline(gp->x, gp->y, (int)show.lanes.size());
}

// Keeps the view's width the window's, and the whole show in it until
// the show maker zooms.
void fit_view()
{
	int w = std::max(get_graphics_init_parameters()->x, 1);
	if(!zoomed) {
		view = whole_view(show_end(), w);
	} else if(view.width != w) {
		view.width = w;
	}
}

LoopMarks loop_marks()
{
	LoopMarks m;
	director_loop_marks(&m.mark, &m.looping, &m.start, &m.end);
	return m;
}

bool over_timeline(int y)
{
	return shown && y >= timeline_top();
}

void refuse(const std::string &why)
{
	std::string text = "timeline: " + why;
	warning("%s", text.c_str());
	notice_file(notice_key, text);
}

void load_script_text()
{
	std::string text;
	if(read_file_whole(script_file, &text)) timeline_script_taken(text);
}

// Writes a new text of the script. The director's watch takes it up as
// any change to the file; a script that is a link to a file elsewhere is
// not seen there, and is handed over here.
bool write_script(const std::string &text)
{
	struct stat st;
	bool link = lstat(script_file.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
	std::string why;
	if(!write_file_whole(script_file, text, &why)) {
		refuse(why);
		return false;
	}
	if(link) director_reload({script_file});
	return true;
}

// Moves the dragged line to time t, or says why not; the file is written
// only when the new script checks out as a whole.
void commit_drag(double t)
{
	std::string text, moved, why;
	if(!read_file_whole(script_file, &text)) {
		refuse(script_file + ": cannot be read; nothing moved");
		return;
	}
	if(!move_line_time(text, drag_line, lround(t), &moved, &why)) {
		// The reason names the line itself when it can.
		bool named = why.compare(0, drag_what.size(), drag_what) == 0;
		refuse(named ? why + "; not moved" : drag_what + " not moved: " + why);
		return;
	}
	if(moved == text) return;  // dropped where it was
	if(!dsys::check_script(moved.c_str(), &why)) {
		refuse(drag_what + " not moved: the script would be wrong (" + why + ")");
		return;
	}
	ScriptChange change = {text, moved, drag_what + " to " + time_text(t)};
	if(!write_script(moved)) return;
	history.push(change);
	info("director: %s (line %d)", change.what.c_str(), drag_line);
}

// Ctrl+Z and Ctrl+Shift+Z: the edit's other text goes back into the
// file, when the file still holds what the edit left.
void undo_redo(bool redo)
{
	const ScriptChange *change = redo ? history.next_redo() : history.next_undo();
	if(!change) {
		info("director: nothing to %s", redo ? "redo" : "undo");
		return;
	}
	std::string text;
	const std::string &expect = redo ? change->before : change->after;
	if(!read_file_whole(script_file, &text) || text != expect) {
		refuse(script_file + " has changed since; nothing " + (redo ? "redone" : "undone"));
		return;
	}
	std::string what = change->what;
	if(!write_script(redo ? change->after : change->before)) return;
	if(redo) history.redone(); else history.undone();
	info("director: %s %s", redo ? "redid" : "undid", what.c_str());
}

// The end of a part's bar under the pointer: its line and what it is.
bool grab_end(int lane, int x, int *line, std::string *what, double *t)
{
	if(lane < 0 || lane >= (int)show.lanes.size()) return false;
	int best = grab_px + 1;
	for(const PartSpan &s : show.lanes[lane].spans) {
		int ends[2] = {view.column_of(s.start_ms), view.column_of(s.end_ms)};
		for(int k = 0; k < 2; k++) {
			int d = abs(x - ends[k]);
			if(d >= best) continue;
			int l = k == 0 ? s.start_line : s.end_line;
			if(l == 0) {
				*line = 0;  // the part runs to the script's end: nothing to move
				best = d;
				continue;
			}
			best = d;
			*line = l;
			*what = std::string(k == 0 ? "START_PART " : "END_PART ") + show.lanes[lane].name;
			*t = k == 0 ? s.start_ms : s.end_ms;
		}
	}
	return best <= grab_px;
}

double pointer_time(int x, bool snap)
{
	double t = std::min(std::max(view.time_at(x), 0.0), show_end());
	return snap ? (double)snap_to_beat(director_grid(), t) : t;
}

void scrub_to(int x, bool snap)
{
	show_seek((unsigned long)lround(pointer_time(x, snap)), false);
}

void paint_label(PixelCanvas *c, Texture **tex, std::string *painted_text, const std::string &text,
		int px, uint32_t box)
{
	if(*tex && *painted_text == text) return;
	int w = c->text_width(px, text) + 6;
	c->reset(w, px + 4);
	c->fill(0, 0, w, px + 4, box);
	c->text(3, 1, px, text, 0xffffff);
	*tex = canvas_to_texture(*c, *tex);
	*painted_text = text;
}

}  // namespace

void timeline_start(const char *script, const char *music)
{
	script_file = script ? script : "demoscript";
	music_file = music ? music : "";
	drag = DRAG_NONE;
	zoomed = false;
	history.clear();
	load_script_text();
}

bool timeline_shown()
{
	return shown;
}

void timeline_show(bool show_it)
{
	shown = show_it;
	// The pointer is needed over the timeline; the show hides it.
	SDL_ShowCursor(shown ? 1 : 0);
	director_request_frame();
}

bool timeline_key(int key)
{
	if(key == SDLK_TAB) {
		timeline_show(!shown);
		info("director: timeline %s", shown ? "shown" : "hidden");
		return true;
	}
	if(key == 'z' && (SDL_GetModState() & KMOD_CTRL)) {
		undo_redo((SDL_GetModState() & KMOD_SHIFT) != 0);
		return true;
	}
	return false;
}

bool timeline_button(int bn, bool pressed, int x, int y)
{
	if(drag != DRAG_NONE && bn == 1 && !pressed) {
		bool snap = drag == DRAG_SCRUB ? (SDL_GetModState() & KMOD_SHIFT) != 0 :
			!(SDL_GetModState() & KMOD_ALT);
		if(drag == DRAG_SCRUB) {
			// Where the drag ends, with the particles' past, the music on.
			show_seek((unsigned long)lround(pointer_time(x, snap)), true);
			if(was_playing) director_set_paused(false);
		} else {
			commit_drag(pointer_time(x, snap));
		}
		drag = DRAG_NONE;
		director_request_frame();
		return true;
	}
	if(!over_timeline(y)) return false;
	director_request_frame();
	fit_view();
	if(bn == 4 || bn == 5) {
		// The wheel sends a press and a release for every step.
		if(pressed) {
			double bar_ms = director_grid().beat_ms * director_grid().beats_per_bar;
			zoom_view(&view, x, bn == 4 ? 0.8 : 1.25, bar_ms * min_bars_shown, show_end());
			zoomed = view.span_ms < show_end();
		}
		return true;
	}
	if(bn != 1 || !pressed) return true;

	notice_file(notice_key, "");
	TimelineLayout lay = layout();
	int line = 0;
	std::string what;
	double t = 0;
	if(abs(x - view.column_of(dsys::get_demo_time())) > grab_px &&
			grab_end(lane_at(lay, y), x, &line, &what, &t)) {
		if(line == 0) {
			refuse("the part runs to the end of the script: no END_PART line to move");
			return true;
		}
		drag = DRAG_END;
		drag_line = line;
		drag_what = what;
		drag_time = t;
		return true;
	}
	// A click seeks there, and a drag from it scrubs.
	drag = DRAG_SCRUB;
	was_playing = !dsys::is_paused();
	if(was_playing) director_set_paused(true);
	scrub_to(x, (SDL_GetModState() & KMOD_SHIFT) != 0);
	return true;
}

bool timeline_motion(int x, int y)
{
	if(drag == DRAG_SCRUB) {
		// Only the last of the moves waiting in the queue seeks: the
		// picture follows the pointer, not every step it took.
		SDL_Event later;
		if(SDL_PeepEvents(&later, 1, SDL_PEEKEVENT, SDL_MOUSEMOTIONMASK) > 0) return true;
		scrub_to(x, (SDL_GetModState() & KMOD_SHIFT) != 0);
		return true;
	}
	if(drag == DRAG_END) {
		drag_time = pointer_time(x, !(SDL_GetModState() & KMOD_ALT));
		director_request_frame();
		return true;
	}
	return over_timeline(y);
}

void timeline_script_taken(const std::string &text)
{
	show = build_show_timeline(text);
	script_generation++;
	director_request_frame();
}

void timeline_grid_changed()
{
	grid_generation++;
	director_request_frame();
}

void timeline_frame_drawn()
{
	// The waveform waits until the first frame is out.
	if(!first_frame_seen && !music_file.empty()) waveform_start(music_file.c_str());
	first_frame_seen = true;
	waveform_report();
}

void timeline_draw()
{
	if(!shown) return;
	const GraphicsInitParameters *gp = get_graphics_init_parameters();
	if(gp->x <= 0 || gp->y <= 0) return;
	fit_view();
	TimelineLayout lay = layout();
	const Waveform *wave = waveform_ready();
	LoopMarks loop = loop_marks();
	if(!still || painted.w != gp->x || painted.h != gp->y || painted.start != view.start_ms ||
			painted.span != view.span_ms || painted.script != script_generation ||
			painted.grid != grid_generation || painted.wave != (wave != 0) || !(painted.loop == loop)) {
		paint_timeline(&canvas, lay, view, show, director_grid(), wave, loop);
		still = canvas_to_texture(canvas, still);
		painted.w = gp->x;
		painted.h = gp->y;
		painted.start = view.start_ms;
		painted.span = view.span_ms;
		painted.script = script_generation;
		painted.grid = grid_generation;
		painted.wave = wave != 0;
		painted.loop = loop;
	}
	draw_canvas_texture(still, 0, lay.top);

	// The dragged end, where it would go.
	if(drag == DRAG_END) {
		int x = view.column_of(drag_time);
		draw_window_rect(x - 1, lay.top + lay.header_h, x + 1, lay.top + lay.height, 0xffffffffu);
		paint_label(&drag_canvas, &drag_label, &drag_text, drag_what + " " + time_text(drag_time),
				lay.text_px, 0xc0404040u);
		draw_canvas_texture(drag_label, x + 4, lay.top + lay.height - lay.text_px - 6);
	}

	// The playhead, with its time and bar.beat on a tag just above the
	// timeline, clear of the section names.
	unsigned long now = dsys::get_demo_time();
	int x = view.column_of(now);
	draw_window_rect(x - 1, lay.top - label_canvas.height, x + 1, lay.top + lay.height, 0xffff4040u);
	paint_label(&label_canvas, &label, &label_text,
			time_text(now) + "  " + bar_beat(director_grid(), now), lay.text_px, 0xe0a02020u);
	int lx = x + 3 + label_canvas.width > gp->x ? x - 3 - label_canvas.width : x + 3;
	draw_canvas_texture(label, lx, lay.top - label_canvas.height);
}

void timeline_release()
{
	free_canvas_texture(&still);
	free_canvas_texture(&label);
	free_canvas_texture(&drag_label);
	label_text.clear();
	drag_text.clear();
}

int timeline_column_of(double t)
{
	fit_view();
	return view.column_of(t);
}

double timeline_time_at(int x)
{
	fit_view();
	return view.time_at(x);
}

int timeline_top()
{
	return layout().top;
}
