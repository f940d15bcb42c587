#include "common/timer.h"

#include <time.h>

long sys_get_msec()
{
	// A monotonic clock, so that setting the system time cannot throw the
	// show's clock around.
	static struct timespec first;
	static bool started;
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	if(!started) {
		first = now;
		started = true;
		return 0;
	}
	long msec = (now.tv_sec - first.tv_sec) * 1000 + (now.tv_nsec - first.tv_nsec) / 1000000;
	return (int32_t)(uint32_t)msec;
}

double monotonic_msec()
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return (double)now.tv_sec * 1000.0 + (double)now.tv_nsec / 1e6;
}

namespace {

// The reading of a running timer; may be negative.
int32_t running_msec(const Timer *timer)
{
	uint32_t elapsed = (uint32_t)sys_get_msec() - (uint32_t)timer->start_time;
	return (int32_t)(elapsed - (uint32_t)timer->pause_total + (uint32_t)timer->offset);
}

}  // namespace

void timer_reset(Timer *timer)
{
	timer->state = TIMER_RESET;
	timer->start_time = (int32_t)sys_get_msec();
	timer->stop_time = 0;
	timer->pause_total = 0;
	timer->offset = 0;
}

void timer_start(Timer *timer)
{
	// Starting a running timer would fold its reading into the pause time
	// and send it back to 0.
	if(timer->state == TIMER_RUNNING) return;
	timer->pause_total += running_msec(timer) - timer->stop_time;
	timer->stop_time = 0;
	timer->state = TIMER_RUNNING;
}

unsigned long timer_stop(Timer *timer)
{
	unsigned long msec = timer_getmsec(timer);
	timer->stop_time = (int32_t)msec;
	timer->state = TIMER_STOPPED;
	return msec;
}

unsigned long timer_getmsec(Timer *timer)
{
	if(timer->state != TIMER_RUNNING) {
		return timer->stop_time < 0 ? 0 : (unsigned long)timer->stop_time;
	}
	int32_t msec = running_msec(timer);
	if(msec < 0) {
		timer_reset(timer);
		timer_start(timer);
		return 0;
	}
	return (unsigned long)msec;
}

unsigned long timer_getsec(Timer *timer)
{
	return timer_getmsec(timer) / 1000;
}

void timer_fwd(Timer *timer, long msec)
{
	timer->offset += (int32_t)msec;
	if(timer->state != TIMER_RUNNING) timer->stop_time += (int32_t)msec;
}

void timer_back(Timer *timer, long msec)
{
	timer->offset -= (int32_t)msec;
	if(timer->state != TIMER_RUNNING) timer->stop_time -= (int32_t)msec;
}
