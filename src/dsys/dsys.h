// The demo system: the demo clock, the table of parts by name, the set of
// running parts, four render-target textures and the per-frame routine
// that runs the due script commands, draws the running parts, applies the
// image effects and presents the frame.
//
// A demo runs from start_demo (or render_demo) until the script's END
// command, the end of the script or end_demo. Parts are owned by the
// application; the demo system only refers to them. Main thread only.
#ifndef DSYS_DSYS_H_
#define DSYS_DSYS_H_

#include <string>

#include "dsys/demo_clock.h"
#include "dsys/part.h"
#include "math/matrix.h"

class Texture;

namespace dsys {

// Render-target textures, created by init and destroyed by clean_up; null
// outside that span.
extern Texture *tex[4];
// Maps texture coordinates 0 to 1 onto the screen image inside tex[i],
// which occupies the texture's lower-left corner.
extern Matrix4x4 tex_mat[4];
// The sizes the targets are made from (see init).
extern int rtex_size_x, rtex_size_y;

// What the render targets hold this frame: the rectangle of the frame (x,
// y from the lower left, width, height, in pixels) outside which target t
// is black, recorded by the part that drew into it. Null forgets it (the
// whole target may hold a picture), as does every new frame.
void set_target_drawn_area(int t, const int *rect);
// False when the rectangle of target t is not known.
bool target_drawn_area(int t, int *rect);

// The size of the picture target t (0 to 3) holds, in its lower-left
// corner: the frame's, or less where its part drew it at a reduced size
// (fast quality). tex_mat[t] maps onto that picture.
void target_picture_size(int t, int *w, int *h);
// Records it, and points tex_mat[t] at it.
void set_target_picture_size(int t, int w, int h);
// The share of the frame's size (each way) the drawing in progress is
// made at: 1, or less while a part draws into a reduced target. Sizes
// in pixels (line widths) are scaled by it.
float drawing_scale();
void set_drawing_scale(float scale);

// The largest power of two not above n, kept within 64 to 2048.
int best_tex_size(int n);

// Creates the render targets for the window size (replacing any made
// before), names the script "demoscript" and registers the script
// commands. Always returns true. Needs the GL context current.
bool init();
// Destroys the render targets; later calls do nothing.
void clean_up();
// Makes the render targets for the window size now in force, replacing
// any made before (init does this on start-up).
void create_render_targets();
// After the window changed size: the render targets take sizes for the
// new frame, each staying the same Texture (effects refer to them), and
// tex_mat follows; nothing when there are none (before init or after
// clean_up). What they held is gone; parts draw into them every frame.
void resize_render_targets();

// Opens the script and starts the demo clock at 0. Returns false (the
// demo does not run) when the script cannot be opened.
bool start_demo();
// Runs the demo frame by frame for a picture sequence: each frame is saved
// as a numbered TGA screenshot in dir (made with mode 0770 if missing,
// and current until the end), and the demo time advances by 1000 / fps
// milliseconds per frame. Returns false after logging when the script
// cannot be opened, fps is not positive or dir cannot be entered.
bool render_demo(int fps, const char *dir);
// Leaves the sequence directory and, while the demo runs, closes the
// script and marks the demo ended.
void end_demo();
// Rebuilds the show as playing from 0 to t leaves it: every part stopped
// and given back its starting name, target and clear flag, the script's
// effects dropped, then every script line due at t run at its own time,
// and the clock set to t. False when the demo is not running (or renders a
// sequence), or when the script ends at or before t, which ends the demo.
bool seek_demo(unsigned long t);
// The time of the script's last line: where the show ends.
unsigned long script_length();
// The same for a script's text under a name.
unsigned long script_text_length(const char *name, const char *text);
// Runs the demo again after it has ended (or before it started, from the
// script last read), as seek_demo does.
bool rerun_demo(unsigned long t);
// Pauses or resumes the demo clock.
void set_paused(bool pause);
bool is_paused();

// Checks a script's text as a whole before it is run: every line readable,
// every command known, every part it names registered (or renamed so by an
// earlier line), every target, flag and effect well formed. False with the
// first problem as "line N: why".
bool check_script(const char *text, std::string *problem);
// Replaces the running script with text when it checks out, and rebuilds
// the show at the current time as a seek does. False with the problem
// (see check_script) otherwise; the previous script then runs on.
bool reload_script(const char *text, std::string *problem);

// Where the demo clock's time comes from. now: the monotonic clock in
// milliseconds (null for the system's). audio: reports the music's
// progress while it plays, false when there is none; the clock then
// follows the sample being heard (see demo_clock.h). Setting them moves
// the clock to 0.
typedef bool (*AudioProgressSource)(AudioProgress *out);
void set_clock_sources(double (*now)(), AudioProgressSource audio);
// Only the music's side, keeping the clock's reading.
void set_audio_source(AudioProgressSource audio);

// Replaces the script file name; longer names are cut at 255 characters.
void set_demo_script(const char *fname);
const char *get_demo_script();
// Milliseconds since the demo started (frame time while rendering a
// sequence).
unsigned long get_demo_time();

// The frame routine: runs the due commands, then draws the frame. Returns
// 0 when a frame was drawn, 1 when the demo is not running (nothing is
// drawn) and -1 when the demo has just ended.
int update_graphics();
// Draws the frame at demo time t, as the frame routine does, without
// running commands or presenting it: the screen cleared, the running parts,
// and, when asked, the image effects and then the show's fade
// (show_fade.h). Every part sees t as the demo time.
void draw_frame(unsigned long t, bool effects);
// Gives every running part the past that playing up to demo time t would
// have given it: what the parts simulate runs through the last `span`
// milliseconds before t (from the part's start, if later) in steps of
// `step`, without drawing.
void advance_running_parts(unsigned long t, unsigned long span, unsigned long step);
// Something drawn over every frame update_graphics finishes, after the
// effects (the director's overlays), and never into the frames of a
// sequence; null for nothing.
void set_frame_overlay(void (*draw)());
// The names the running parts run under, in drawing order, joined by '+'.
std::string running_names();
// The first half of the frame routine: runs every script command due at
// t, in file order, each seeing its own line's time as the demo time.
// Returns 0 when the next command is not due yet, -1 when the script has
// ended or an END ran (or the demo does not run).
int run_due_commands(unsigned long t);
// Calls update_graphics of every running part, in byte-wise order of the
// names they were started under (step two of the frame).
void update_running_parts();

// Registers the part under its name, replacing any part of that name. A
// nameless part is refused with an error.
void add_part(Part *part);
// Takes the entry under the part's name out of the table, if any.
void remove_part(Part *part);
// The registered part of that name, or null.
Part *get_part(const char *name);

// Enters the part in the running set under its name and starts it, so a
// running part restarts. A nameless part is refused with an error.
void start_part(Part *part);
// Stops the part and takes it out of the running set; logs an error when
// it does not run under its current name.
void stop_part(Part *part);
// The part running under that name, or null.
Part *get_running(const char *name);

// Takes the part out of the part table and the running set under every
// name it is entered with; the destructor of Part calls it. A part added
// later under a name the demo started with takes the forgotten one's place
// for seeks.
void forget_part(Part *part);

// Binds tex[t] on texture unit 0 with tex_mat[t] as its texture matrix;
// nothing for RT_FB or a target that does not exist.
void use_rt_tex(RenderTarget t);

}  // namespace dsys

#endif  // DSYS_DSYS_H_
