// The director's frame-time strip, toggled with F: the last few seconds of
// frame times as a graph with lines at 16.7 and 33.3 ms, and the current
// frame's time for each part and effect. Those come from the phase marks
// the drawing makes (dsys/phase_probe.h), with the drawing finished at
// every mark so that each phase pays for its own pixels; that waiting is
// done only while the strip is shown.
#ifndef DIRECTOR_FRAME_STRIP_H_
#define DIRECTOR_FRAME_STRIP_H_

void frame_strip_show(bool show);
bool frame_strip_shown();
// A frame is about to be drawn.
void frame_strip_frame_begins();
// A frame was drawn at monotonic time frame_ms.
void frame_strip_frame_drawn(double frame_ms);
// The rows the strip takes at the window's top: 0 while hidden.
int frame_strip_height();
// Draws the strip over the frame when shown.
void frame_strip_draw();
// Frees its picture (before the graphics context goes).
void frame_strip_release();

#endif  // DIRECTOR_FRAME_STRIP_H_
