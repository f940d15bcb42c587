// A private X server (Xvfb) for rendering where nobody watches: started
// before the window opens, with DISPLAY pointed at it, and stopped at the
// end. It dies with the renderer should the renderer die first.
#ifndef RENDER_XVFB_H_
#define RENDER_XVFB_H_

// Starts Xvfb with a screen of at least w x h pixels and points DISPLAY at
// it. Returns false after a message when Xvfb cannot be run or does not
// report its display.
bool xvfb_start(int w, int h);
// Stops the server started by xvfb_start; nothing when none runs.
void xvfb_stop();

#endif  // RENDER_XVFB_H_
