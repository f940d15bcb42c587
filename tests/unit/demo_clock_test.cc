// The demo clock: the monotonic clock without music, the sample being
// heard with music, waiting when the audio stalls, never backwards except
// on a seek, and pause.
#include <gtest/gtest.h>

#include "dsys/demo_clock.h"

namespace {

using dsys::AudioProgress;
using dsys::DemoClock;

// A device of 46 ms buffers fed at wall time `at` up to track time `handed`.
AudioProgress callback(double handed, double at)
{
	AudioProgress a;
	a.valid = true;
	a.handed_ms = handed;
	a.buffered_ms = 46;
	a.at_ms = at;
	return a;
}

TEST(DemoClock, WithoutMusicRunsWithTheMonotonicClock)
{
	DemoClock c;
	c.start(1000);
	EXPECT_DOUBLE_EQ(c.read(1000, 0), 0);
	EXPECT_DOUBLE_EQ(c.read(1250.5, 0), 250.5);
	c.seek(60000, 2000);
	EXPECT_DOUBLE_EQ(c.read(2100, 0), 60100);
	c.seek(500, 3000);  // backwards only on a seek
	EXPECT_DOUBLE_EQ(c.read(3000, 0), 500);
}

TEST(DemoClock, FollowsTheSampleBeingHeard)
{
	DemoClock c;
	c.start(0);
	AudioProgress none;  // the music is opened but has not played yet
	EXPECT_DOUBLE_EQ(c.read(100, &none), 0) << "the picture waits for the music";

	// First callback at wall 120: 46 ms handed, nothing heard yet.
	AudioProgress a = callback(46, 120);
	EXPECT_DOUBLE_EQ(c.read(120, &a), 0);
	EXPECT_DOUBLE_EQ(c.read(140, &a), 20) << "advances smoothly between callbacks";
	a = callback(92, 166);
	EXPECT_DOUBLE_EQ(c.read(170, &a), 50);
}

TEST(DemoClock, StallsWithTheAudioAndNeverRunsBack)
{
	DemoClock c;
	c.start(0);
	AudioProgress a = callback(460, 1000);  // heard: 414 at wall 1000
	EXPECT_DOUBLE_EQ(c.read(1000, &a), 414);
	// No callback for a long time: the picture stops where the device runs dry.
	EXPECT_DOUBLE_EQ(c.read(1040, &a), 454);
	EXPECT_DOUBLE_EQ(c.read(5000, &a), 460);
	// The device resumes late; the next report is behind the last reading:
	// the clock holds rather than running backwards.
	a = callback(470, 5001);
	EXPECT_DOUBLE_EQ(c.read(5001, &a), 460);
	EXPECT_DOUBLE_EQ(c.read(5020, &a), 460);
	EXPECT_DOUBLE_EQ(c.read(5040, &a), 463) << "and goes on once the sound catches up";
}

TEST(DemoClock, MusicThatNeverComesOrEndsHandsBackToTheMonotonicClock)
{
	DemoClock c;
	c.start(0);
	AudioProgress none;
	EXPECT_DOUBLE_EQ(c.read(400, &none), 0);
	EXPECT_GT(c.read(2000, &none), 1000) << "a device that never plays does not freeze the show";

	DemoClock d;
	d.start(0);
	AudioProgress a = callback(187046, 500);
	EXPECT_DOUBLE_EQ(d.read(500, &a), 187000);
	// The track has ended: run on from there.
	EXPECT_DOUBLE_EQ(d.read(600, 0), 187000);
	EXPECT_DOUBLE_EQ(d.read(700, 0), 187100);
}

TEST(DemoClock, PauseHoldsAndResumeRunsOn)
{
	DemoClock c;
	c.start(0);
	EXPECT_DOUBLE_EQ(c.read(300, 0), 300);
	c.set_paused(true, 300);
	EXPECT_TRUE(c.is_paused());
	EXPECT_DOUBLE_EQ(c.read(5000, 0), 300);
	c.seek(1000, 5000);  // seeking while paused shows the new time, still paused
	EXPECT_DOUBLE_EQ(c.read(6000, 0), 1000);
	c.set_paused(false, 7000);
	EXPECT_DOUBLE_EQ(c.read(7250, 0), 1250);
}

}  // namespace
