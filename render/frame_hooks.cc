/*
 * Provides the wrapped clock_gettime and SDL_GL_SwapBuffers. The monotonic clock returns the time
 * stored by set_frame_clock, and every other clock goes to the real call. The swap runs the
 * registered callback first, then the real swap unless presenting is turned off. real_msec and
 * cpu_msec call the real clock directly, so the frame clock does not affect them. All the state
 * lives in file-level variables with no locking.
 */
#include "frame_hooks.h"

#include <time.h>

#include <SDL/SDL.h>

#include "common/timer.h"

extern "C" {
int __real_clock_gettime(clockid_t clk, struct timespec *ts);
int __wrap_clock_gettime(clockid_t clk, struct timespec *ts);
void __real_SDL_GL_SwapBuffers();
void __wrap_SDL_GL_SwapBuffers();
}

namespace {

unsigned long clock_msec;
SwapCallback swap_callback;
void *swap_data;
bool swap_presents = true;

}  // namespace

int __wrap_clock_gettime(clockid_t clk, struct timespec *ts)
{
	if(clk != CLOCK_MONOTONIC) {
		return __real_clock_gettime(clk, ts);
	}
	// Milliseconds split into seconds and nanoseconds: 1250 gives 1 s and 250000000 ns.
	ts->tv_sec = (time_t)(clock_msec / 1000);
	ts->tv_nsec = (long)(clock_msec % 1000) * 1000000;
	return 0;
}

void __wrap_SDL_GL_SwapBuffers()
{
	if(swap_callback) {
		swap_callback(swap_data);
	}
	if(swap_presents) {
		__real_SDL_GL_SwapBuffers();
	}
}

void set_frame_clock(unsigned long msec)
{
	clock_msec = msec;
}

bool frame_clock_in_effect()
{
	// The engine's clock counts from its first reading, so two readings
	// must differ by exactly the step set in between.
	unsigned long saved = clock_msec;
	long a = sys_get_msec();
	set_frame_clock(saved + 250);
	long b = sys_get_msec();
	set_frame_clock(saved);
	// Without the wrapper the engine reads the real clock, and the two readings differ by 250 only
	// by chance. The saved value is restored, so the check leaves the frame clock as it found it.
	return b - a == 250;
}

double real_msec()
{
	struct timespec ts;
	__real_clock_gettime(CLOCK_MONOTONIC, &ts);
	return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

double cpu_msec()
{
	struct timespec ts;
	__real_clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
	return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

void set_swap_callback(SwapCallback callback, void *data)
{
	swap_callback = callback;
	swap_data = data;
}

void set_swap_presents(bool present)
{
	swap_presents = present;
}
