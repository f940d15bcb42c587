// The two places where the offline renderer steps between the engine and
// the system, through the linker's symbol wrapping (see CMakeLists.txt):
//
// - the monotonic clock, which the engine's stopwatches read, is replaced
//   by a frame clock that the renderer sets, so the demo time of a frame is
//   exactly the time the renderer asks for, however long drawing takes;
// - the buffer swap, which ends every frame, first hands the finished back
//   buffer to a capture callback.
#ifndef RENDER_FRAME_HOOKS_H_
#define RENDER_FRAME_HOOKS_H_

// Sets the time, in milliseconds, that the monotonic clock reads from now
// on. The clock starts at 0 and only the renderer moves it.
void set_frame_clock(unsigned long msec);
// True when the engine's clock follows set_frame_clock: false means the
// program was linked without the clock wrapper.
bool frame_clock_in_effect();

// Milliseconds of the real monotonic clock, for measuring.
double real_msec();
// Milliseconds of processor time spent by the whole process, all threads.
double cpu_msec();

// Called with the finished frame still in the back buffer, before every
// buffer swap; null for none.
typedef void (*SwapCallback)(void *data);
void set_swap_callback(SwapCallback callback, void *data);
// Whether the swap itself happens (true at start); a frame nobody watches
// need not be presented.
void set_swap_presents(bool present);

#endif  // RENDER_FRAME_HOOKS_H_
