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
#include "director/script_gestures.h"
#include "director/show_timeline.h"
#include "director/timeline_paint.h"
#include "director/timeline_view.h"
#include "director/waveform.h"
#include "dsys/dsys.h"
#include "quelmar/gfx_context.h"

namespace {

// How near (pixels) the pointer must be to grab the playhead or a bar's end.
const int grab_px = 4;
// How near (pixels) a drag must come to a cut, an edge, the playhead or a
// loop mark to snap to it rather than to the beat.
const int snap_px = 8;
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

enum Drag { DRAG_NONE, DRAG_SCRUB, DRAG_EDIT };
Drag drag;
bool was_playing;       // the music played when the scrub began

// A drag that edits the script: what it grabbed, the text it began on,
// and where it would put the grabbed thing now.
ScriptGesture gesture;
std::string drag_base;
double drag_anchor;     // where the grabbed thing was
double drag_press_ms;   // the time under the pointer at the press
std::vector<SnapTarget> snap_targets;
Snapped drag_at;
long drag_to = -1;      // the time the preview below was made for
std::string drag_result;  // the script after the gesture, when it is allowed
std::string drag_refused; // why not, otherwise
ShowTimeline preview;     // the lanes drawn while the drag is allowed
int press_x;
bool drag_moved;          // past a few pixels from the press: not a click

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

// How late a dragged line may go: the music's end. (The script's END
// holds lines back too; the edit itself refuses to pass it.)
TimeLimit time_limit()
{
	TimeLimit limit;
	limit.ms = lround(director_grid().length_ms);
	return limit;
}

const ShowTimeline &drawn_show()
{
	return drag == DRAG_EDIT && drag_refused.empty() && drag_to >= 0 ? preview : show;
}

TimelineLayout layout()
{
	const GraphicsInitParameters *gp = get_graphics_init_parameters();
	return layout_timeline(gp->x, gp->y, (int)drawn_show().lanes.size());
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

// Where the drag would put the grabbed thing: the script it would give,
// or why it may not go there.
void follow_drag(long to)
{
	if(to == drag_to) return;
	drag_to = to;
	drag_result.clear();
	drag_refused.clear();
	std::string why;
	if(!apply_gesture(drag_base, gesture, to, time_limit(), &drag_result, &why)) {
		drag_refused = why;
	} else if(drag_result != drag_base && !dsys::check_script(drag_result.c_str(), &why)) {
		drag_refused = "the script would be wrong (" + why + ")";
	} else {
		preview = build_show_timeline(drag_result);
	}
	script_generation++;
	director_request_frame();
}

// Writes what the drag gives, as one edit, or says why not.
void commit_drag()
{
	std::string text;
	if(!read_file_whole(script_file, &text)) {
		refuse(script_file + ": cannot be read; nothing moved");
		return;
	}
	if(text != drag_base) {
		refuse(script_file + " changed during the drag; nothing moved");
		return;
	}
	if(!drag_refused.empty()) {
		// The reason names what moves when it can.
		bool named = drag_refused.compare(0, gesture.what.size(), gesture.what) == 0;
		refuse(named ? drag_refused + "; not moved" : gesture.what + " not moved: " + drag_refused);
		return;
	}
	if(drag_result == text) return;  // dropped where it was
	std::string what = gesture.what + " to " + time_text(drag_to);
	if(!drag_at.name.empty()) what += " (" + drag_at.name + ")";
	ScriptChange change = {text, drag_result, what};
	if(!write_script(drag_result)) return;
	history.push(change);
	// The lanes as drawn at the end of the drag are the written file's.
	timeline_script_taken(drag_result);
	info("director: %s", what.c_str());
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
	std::string now = redo ? change->after : change->before;
	if(!write_script(now)) return;
	timeline_script_taken(now);
	if(redo) history.redone(); else history.undone();
	info("director: %s %s", redo ? "redid" : "undid", what.c_str());
}

// What a press at column x in lane grabs for the script, if anything:
// a cut (rolled; with Ctrl only the end under the pointer), a bar's end, a
// bar's middle, an effect's end or the effect itself. False with *why
// empty when nothing is there, with *why set when it cannot be moved.
bool grab(int lane, int x, bool ctrl, ScriptGesture *g, std::string *why)
{
	why->clear();
	int parts = (int)show.lanes.size();
	if(lane < 0 || lane > parts) return false;
	if(lane == parts) {
		// The effects' lane: an end first, then the span under the pointer.
		int best = grab_px + 1;
		for(const EffectMark &m : show.effects) {
			if(m.small || m.end_ms <= m.start_ms) continue;
			int ends[2] = {view.column_of(m.start_ms), view.column_of(m.end_ms)};
			for(int k = 0; k < 2; k++) {
				if(abs(x - ends[k]) >= best) continue;
				best = abs(x - ends[k]);
				g->kind = k == 0 ? GESTURE_EFFECT_START : GESTURE_EFFECT_END;
				g->line = m.line;
				g->what = std::string(k == 0 ? "the start of " : "the end of ") + m.label + " (line " +
					std::to_string(m.line) + ")";
			}
		}
		if(best <= grab_px) return true;
		for(size_t i = show.effects.size(); i-- > 0;) {
			const EffectMark &m = show.effects[i];
			if(m.small || x < view.column_of(m.start_ms) || x > view.column_of(m.end_ms)) continue;
			g->kind = GESTURE_EFFECT;
			g->line = m.line;
			g->what = m.label + " (line " + std::to_string(m.line) + ")";
			return true;
		}
		return false;
	}

	const PartLane &pl = show.lanes[lane];
	int best = grab_px + 1;
	const PartSpan *end_span = 0;
	bool end_is_start = false;
	for(const PartSpan &s : pl.spans) {
		int ends[2] = {view.column_of(s.start_ms), view.column_of(s.end_ms)};
		for(int k = 0; k < 2; k++) {
			if(abs(x - ends[k]) >= best) continue;
			best = abs(x - ends[k]);
			end_span = &s;
			end_is_start = k == 0;
		}
	}
	if(end_span) {
		double t = end_is_start ? end_span->start_ms : end_span->end_ms;
		if(!ctrl && is_cut(show, t)) {
			g->kind = GESTURE_ROLL;
			g->from_ms = t;
			g->what = "the cut at " + time_text(t);
			return true;
		}
		int line = end_is_start ? end_span->start_line : end_span->end_line;
		if(line == 0) {
			*why = "the part runs to the end of the script: no END_PART line to move";
			return false;
		}
		g->kind = GESTURE_PART_END;
		g->line = line;
		g->what = std::string(end_is_start ? "START_PART " : "END_PART ") + pl.name;
		return true;
	}
	// A cut's mark runs across every lane.
	for(double c : show.cuts) {
		if(abs(x - view.column_of(c)) <= grab_px && !ctrl) {
			g->kind = GESTURE_ROLL;
			g->from_ms = c;
			g->what = "the cut at " + time_text(c);
			return true;
		}
	}
	for(const PartSpan &s : pl.spans) {
		if(x < view.column_of(s.start_ms) || x > view.column_of(s.end_ms)) continue;
		g->kind = GESTURE_PART_SPAN;
		g->line = s.start_line;
		g->what = "the span of " + s.label;
		return true;
	}
	return false;
}

// The times a drag may snap to besides the beats: the cuts and the parts'
// edges, the playhead and the loop marks; not where the grabbed thing was.
std::vector<SnapTarget> gather_snap_targets(double anchor)
{
	std::vector<SnapTarget> out;
	auto add = [&](double t, const std::string &name) {
		if(t != anchor) out.push_back({t, name});
	};
	for(double c : show.cuts) add(c, "cut " + time_text(c));
	for(const PartLane &lane : show.lanes) {
		for(const PartSpan &s : lane.spans) {
			add(s.start_ms, "start of " + s.label);
			add(s.end_ms, "end of " + s.label);
		}
	}
	add(dsys::get_demo_time(), "playhead");
	LoopMarks loop = loop_marks();
	if(loop.looping) {
		add(loop.start, "loop start");
		add(loop.end, "loop end");
	} else if(loop.mark >= 0) {
		add(loop.mark, "loop mark");
	}
	return out;
}

// Where an edit drag is with the pointer at column x.
void drag_edit_to(int x)
{
	double t = drag_anchor + view.time_at(x) - drag_press_ms;
	const MusicGrid *grid = (SDL_GetModState() & KMOD_ALT) ? 0 : &director_grid();
	double reach = snap_px * view.span_ms / view.width;
	drag_at = snap_drag(t, reach, snap_targets, grid);
	drag_at.ms = std::max(drag_at.ms, 0.0);
	follow_drag(lround(drag_at.ms));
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
		bool shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
		if(drag == DRAG_SCRUB) {
			// Where the drag ends, with the particles' past, the music on.
			show_seek((unsigned long)lround(pointer_time(x, shift)), true);
			if(was_playing) director_set_paused(false);
		} else if(!drag_moved) {
			// A press that did not move is a click: it seeks.
			show_seek((unsigned long)lround(pointer_time(press_x, shift)), false);
		} else {
			drag_edit_to(x);
			commit_drag();
		}
		drag = DRAG_NONE;
		script_generation++;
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
	std::string why;
	ScriptGesture g;
	bool ctrl = (SDL_GetModState() & KMOD_CTRL) != 0;
	if(abs(x - view.column_of(dsys::get_demo_time())) > grab_px) {
		if(grab(lane_at(lay, y), x, ctrl, &g, &why)) {
			std::string text;
			if(!read_file_whole(script_file, &text)) {
				refuse(script_file + ": cannot be read; nothing to move");
				return true;
			}
			drag = DRAG_EDIT;
			gesture = g;
			drag_base = text;
			drag_anchor = gesture_anchor(text, g);
			drag_press_ms = view.time_at(x);
			if(drag_anchor < 0) drag_anchor = drag_press_ms;
			snap_targets = gather_snap_targets(drag_anchor);
			drag_at = {drag_anchor, ""};
			drag_to = lround(drag_anchor);
			drag_result = text;
			drag_refused.clear();
			preview = show;
			drag_moved = false;
			press_x = x;
			return true;
		}
		if(!why.empty()) {
			refuse(why);
			return true;
		}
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
	if(drag == DRAG_EDIT) {
		if(abs(x - press_x) > grab_px) drag_moved = true;
		if(drag_moved) drag_edit_to(x);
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
		paint_timeline(&canvas, lay, view, drawn_show(), director_grid(), wave, loop);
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

	// Where the dragged thing would go: a line there, yellow when it
	// snapped to something, with what moves, the time and what it snapped
	// to; red with the reason when it may not go there.
	if(drag == DRAG_EDIT && drag_moved) {
		int x = view.column_of(drag_at.ms);
		bool snapped = !drag_at.name.empty();
		draw_window_rect(x - 1, lay.top, x + 1, lay.top + lay.height, snapped ? 0xffffe040u : 0xffffffffu);
		std::string text = gesture.what + " to " + time_text(drag_at.ms);
		if(snapped) text += ", snapped to " + drag_at.name;
		if(!drag_refused.empty()) text += ": " + drag_refused;
		paint_label(&drag_canvas, &drag_label, &drag_text, text, lay.text_px,
				drag_refused.empty() ? 0xc0404040u : 0xe0a02020u);
		int lx = x + 4 + drag_canvas.width > gp->x ? std::max(x - 4 - drag_canvas.width, 0) : x + 4;
		draw_canvas_texture(drag_label, lx, lay.top + lay.height - lay.text_px - 6);
	}

	// The playhead, with its time and bar.beat on a tag just above the
	// timeline, clear of the section names.
	unsigned long now = dsys::get_demo_time();
	int x = view.column_of(now);
	draw_window_rect(x - 1, lay.top - label_canvas.height, x + 1, lay.top + lay.height, 0xffff4040u);
	// While the show plays the tag gives tenths of a second: the
	// milliseconds would be unreadable, and painting the tag every frame
	// costs a quarter of the timeline's time on a software renderer.
	std::string now_text = time_text(now);
	if(!dsys::is_paused() && drag != DRAG_SCRUB && now_text.size() > 2) now_text.resize(now_text.size() - 2);
	paint_label(&label_canvas, &label, &label_text, now_text + "  " + bar_beat(director_grid(), now),
			lay.text_px, 0xe0a02020u);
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
