// The frame the show is drawn into. Normally that is the window itself. A
// picture kept at 4:3 in a window of another shape (the "aspect = 4:3"
// setting) is drawn into a frame buffer object of the 4:3 size instead,
// and every flip lays it in the middle of the window between black bars:
// pillarboxed in a wider window, letterboxed in a narrower one. A frame
// with a cap on its pixels (fast quality) is drawn smaller, in the shape
// it would have had, and every flip scales it up to its place in the
// window with linear filtering.
//
// While such a frame is in force, the graphics parameters' x and y are its
// size, so everything that sizes itself by the frame (viewports, render
// targets, copies of the frame, the lenses' fit) works on the 4:3 picture
// unchanged; code that binds the frame buffer back after drawing elsewhere
// binds frame_framebuffer(), never 0.
#ifndef QUELMAR_FRAME_BUFFER_H_
#define QUELMAR_FRAME_BUFFER_H_

// The largest frame of the shape aspect (width over height) that fits a
// window of win_w by win_h, centred: its size and its lower-left corner.
struct FrameRect {
	int x, y, w, h;
};
FrameRect fit_frame_in_window(int win_w, int win_h, float aspect);

// Draws into a 4:3 frame when the window is not 4:3 itself, or into the
// window when it is; either way sets the parameters' x and y to the
// frame's size. Returns false, drawing into the window, when frame buffer
// objects are not available (the picture is then fitted to the window).
bool use_boxed_frame(int win_w, int win_h);
// The frame's size for a window: the 4:3 rectangle when keep_4_3, else the
// window; then, with max_pixels above 0 and more pixels than that, the
// largest size of about the same shape within max_pixels.
void capped_frame_size(int win_w, int win_h, bool keep_4_3, long max_pixels, int *w, int *h);
// Draws into a frame of capped_frame_size, laid into the window where
// fit_frame_in_window puts it (the whole window unless keep_4_3); into the
// window itself when that is the frame. Sets the parameters' x and y to the
// frame's size. Returns false, drawing into the window at its size, when
// frame buffer objects are not available.
bool use_frame(int win_w, int win_h, bool keep_4_3, long max_pixels);
// Draws into the window again and frees the frame buffer.
void release_boxed_frame();

// The frame buffer object the show draws into: 0, the window, unless a
// boxed frame is in force.
unsigned int frame_framebuffer();

// The window's size (equal to the frame's without a boxed frame).
int window_width();
int window_height();

// Lays a boxed frame into the window with black bars round it; called
// just before the buffers are swapped, and nothing without one. present_done
// binds the frame again after the swap.
void present_frame();
void present_done();

#endif  // QUELMAR_FRAME_BUFFER_H_
