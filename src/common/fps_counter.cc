/*
 * Turns frame counts into a rate each time an interval passes.
 */
#include "common/fps_counter.h"

#include <stdio.h>

void fps_start(FpsCounter *fpsc, unsigned long start_time, unsigned long interval)
{
	fpsc->interval = (uint32_t)interval;
	fpsc->last_update = (uint32_t)start_time;
	fpsc->frame_count = 0;
	fpsc->fps = 0.0f;
}

int fps_frame_proc(FpsCounter *fpsc, unsigned long now)
{
	// Unsigned subtraction keeps the elapsed time right across a wrap of the 32-bit clock.
	if((uint32_t)now - fpsc->last_update < fpsc->interval) {
		fpsc->frame_count++;
		return 0;
	}
	// 60 frames over a 1000 ms interval give 60.0.
	fpsc->fps = (float)(fpsc->frame_count / (fpsc->interval * 0.001));
	fpsc->last_update = (uint32_t)now;
	fpsc->frame_count = 0;
	return 1;
}

const char *fps_get_frame_rate_str(FpsCounter *fpsc)
{
	static char buf[32];
	snprintf(buf, sizeof buf, "%.1f", fpsc->fps);
	return buf;
}
