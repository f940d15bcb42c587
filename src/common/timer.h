// Millisecond stopwatches over the time of day. A Timer must be reset
// before first use; after a reset it is stopped at 0.
#ifndef COMMON_TIMER_H_
#define COMMON_TIMER_H_

#include <stdint.h>

struct Timer {
	int32_t stop_time;    // reading shown while stopped
	int32_t start_time;   // clock reading at reset
	int32_t pause_total;  // milliseconds spent stopped
	int32_t offset;       // added by timer_fwd, taken by timer_back
	int32_t state;        // TIMER_RUNNING, TIMER_STOPPED or TIMER_RESET
};

enum { TIMER_RUNNING = 0, TIMER_STOPPED = 1, TIMER_RESET = 2 };

// Milliseconds since the first call (which returns 0).
long sys_get_msec();
// The monotonic clock in milliseconds with a fraction, from an arbitrary
// origin that every caller in the process shares.
double monotonic_msec();

void timer_reset(Timer *timer);
// Runs on from the reading shown when stopped (0 after a reset).
void timer_start(Timer *timer);
// Returns the reading at the stop.
unsigned long timer_stop(Timer *timer);
// The reading; a running timer moved below 0 restarts at 0.
unsigned long timer_getmsec(Timer *timer);
unsigned long timer_getsec(Timer *timer);
void timer_fwd(Timer *timer, long msec);
void timer_back(Timer *timer, long msec);

#endif  // COMMON_TIMER_H_
