// Frame-rate counter: counts the frames of each interval and keeps the rate
// measured over the last complete one. Must be started before use.
#ifndef COMMON_FPS_COUNTER_H_
#define COMMON_FPS_COUNTER_H_

#include <stdint.h>

struct FpsCounter {
	uint32_t interval;     // milliseconds per measurement
	uint32_t last_update;  // time the current interval began
	uint32_t frame_count;  // frames so far in the current interval
	float fps;             // the last measured rate
};

void fps_start(FpsCounter *fpsc, unsigned long start_time, unsigned long interval);
// Counts a frame at time now; returns 1 when it closes an interval (the
// rate is then fresh; the closing frame is not counted), else 0.
int fps_frame_proc(FpsCounter *fpsc, unsigned long now);
// The rate as "%.1f" in a static buffer that the next call overwrites.
const char *fps_get_frame_rate_str(FpsCounter *fpsc);

#endif  // COMMON_FPS_COUNTER_H_
