// Readings of running timers are only bounded loosely from above: the tests
// never depend on how fast the machine is.
#include <gtest/gtest.h>

#include <string>

#include "common/fps_counter.h"
#include "common/timer.h"

namespace {

const unsigned long slack = 60000;

TEST(Timer, ResetTimerIsStoppedAtZero)
{
	Timer t;
	timer_reset(&t);
	EXPECT_EQ(timer_getmsec(&t), 0u);
	timer_fwd(&t, 2500);
	EXPECT_EQ(timer_getmsec(&t), 2500u);
	EXPECT_EQ(timer_getsec(&t), 2u);
}

TEST(Timer, StartedAfterResetCountsFromZero)
{
	Timer t;
	timer_reset(&t);
	timer_start(&t);
	EXPECT_LT(timer_getmsec(&t), slack);
	timer_fwd(&t, 100000);
	unsigned long msec = timer_getmsec(&t);
	EXPECT_GE(msec, 100000u);
	EXPECT_LT(msec, 100000u + slack);
}

TEST(Timer, StopHoldsTheReadingAndRestartContinues)
{
	Timer t;
	timer_reset(&t);
	timer_start(&t);
	timer_fwd(&t, 5000);
	unsigned long stopped = timer_stop(&t);
	EXPECT_GE(stopped, 5000u);
	EXPECT_EQ(timer_getmsec(&t), stopped);

	// Moving a stopped timer moves what it shows.
	timer_fwd(&t, 300);
	EXPECT_EQ(timer_getmsec(&t), stopped + 300);
	timer_back(&t, 1000);
	EXPECT_EQ(timer_getmsec(&t), stopped - 700);

	timer_start(&t);
	unsigned long msec = timer_getmsec(&t);
	EXPECT_GE(msec, stopped - 700);
	EXPECT_LT(msec, stopped - 700 + slack);
}

TEST(Timer, StoppedBelowZeroShowsZero)
{
	Timer t;
	timer_reset(&t);
	timer_back(&t, 500);
	EXPECT_EQ(timer_getmsec(&t), 0u);
}

TEST(Timer, RunningBelowZeroRestartsAtZero)
{
	Timer t;
	timer_reset(&t);
	timer_start(&t);
	timer_back(&t, 100000);
	EXPECT_EQ(timer_getmsec(&t), 0u);
	// Restarted and running again: the offset is gone.
	EXPECT_EQ(t.state, TIMER_RUNNING);
	EXPECT_EQ(t.offset, 0);
	EXPECT_LT(timer_getmsec(&t), slack);
}

TEST(Timer, StartingARunningTimerKeepsItsReading)
{
	Timer t;
	timer_reset(&t);
	timer_start(&t);
	timer_fwd(&t, 10000);
	timer_start(&t);
	EXPECT_GE(timer_getmsec(&t), 10000u);
}

TEST(Timer, ClockStartsAtZeroAndNeverGoesBack)
{
	long first = sys_get_msec();
	EXPECT_GE(first, 0);
	long prev = first;
	for(int i = 0; i < 1000; i++) {
		long now = sys_get_msec();
		ASSERT_GE(now, prev);
		prev = now;
	}
}

TEST(FpsCounter, ClosingFrameIsNotCounted)
{
	FpsCounter fps;
	fps_start(&fps, 0, 1000);
	int closed = 0;
	for(unsigned long now = 10; now < 1000; now += 10) {
		closed += fps_frame_proc(&fps, now);
	}
	EXPECT_EQ(closed, 0);
	EXPECT_EQ(fps_frame_proc(&fps, 1000), 1);
	EXPECT_FLOAT_EQ(fps.fps, 99.0f);
	EXPECT_STREQ(fps_get_frame_rate_str(&fps), "99.0");

	// The next interval starts at the closing frame.
	for(unsigned long now = 1020; now < 2000; now += 20) {
		fps_frame_proc(&fps, now);
	}
	EXPECT_EQ(fps_frame_proc(&fps, 2000), 1);
	EXPECT_STREQ(fps_get_frame_rate_str(&fps), "49.0");
}

TEST(FpsCounter, ClockWrapAround)
{
	FpsCounter fps;
	fps_start(&fps, 0xfffffff0ul, 500);
	EXPECT_EQ(fps_frame_proc(&fps, 0xfffffffful), 0);
	EXPECT_EQ(fps_frame_proc(&fps, 100), 0);
	EXPECT_EQ(fps_frame_proc(&fps, 0x1e4), 1);  // 500 ms after the start
	EXPECT_FLOAT_EQ(fps.fps, 4.0f);
}

}  // namespace
