// The director's timeline: Tab lays the whole show over the bottom quarter
// of the window, translucent, at the window's resolution. A lane per part
// with a bar for each stretch it runs, a lane of effects, the music's
// waveform behind them, the bars and sections of the cue file, the loop
// marks and the playhead with its time and bar.beat.
//
// With the mouse: a click seeks (Shift: to the nearest beat), dragging the
// playhead scrubs, and the wheel zooms about the pointer. Drags reshape
// `demoscript` (script_gestures.h): a cut (marked across the lanes) rolls
// with every line that makes it, Ctrl moving only the end under the
// pointer; a bar's end moves its START_PART or END_PART; a bar's middle
// moves the whole part; in the effects' lane, an effect or either of its
// ends. While dragging, the lanes show the script the drag would give (or
// the reason it may not), and the drag snaps to the cuts, the parts'
// edges, the playhead and the loop marks within a few pixels, else to the
// beat; Alt moves freely. Ctrl+Z undoes a drag and Ctrl+Shift+Z redoes it.
// Mouse input over the timeline goes no further; elsewhere it reaches the
// camera as before.
//
// Only in director mode, and only ever drawn over the window: never into
// screenshots or rendered frames.
#ifndef DIRECTOR_TIMELINE_H_
#define DIRECTOR_TIMELINE_H_

#include <string>

// Takes up the script file (and reads the music's waveform in the
// background once the first frame is out).
void timeline_start(const char *script_file, const char *music_file);
bool timeline_shown();
void timeline_show(bool show);

// The timeline's keys (Tab, Ctrl+Z, Ctrl+Shift+Z); false for others.
bool timeline_key(int key);
// Mouse input (window pixels, y down); true when the timeline took it.
bool timeline_button(int bn, bool pressed, int x, int y);
bool timeline_motion(int x, int y);

// The running script changed (its text, as now taken up).
void timeline_script_taken(const std::string &text);
// The music's grid changed (the cue file was read again).
void timeline_grid_changed();
// After every frame drawn.
void timeline_frame_drawn();

// Draws it over the frame when shown.
void timeline_draw();
// Frees its pictures (before the graphics context goes).
void timeline_release();

// The window pixel column time t is drawn at, and the time drawn at
// column x, as the timeline now shows them (for the tests).
int timeline_column_of(double t);
double timeline_time_at(int x);
// The top row of the timeline in the window.
int timeline_top();

#endif  // DIRECTOR_TIMELINE_H_
