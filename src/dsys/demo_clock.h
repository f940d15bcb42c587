// The demo clock. Without music it runs with the monotonic clock; while
// music plays it follows the sample being heard, so the picture never
// drifts from the sound: at every audio callback the stream reports how far
// into the track it has handed samples to the device and how much of that
// the device still holds, and between callbacks the time advances with the
// monotonic clock, never past what the device has been given. When the
// audio stalls the picture waits with it. The reading never runs backwards
// except on a seek.
#ifndef DSYS_DEMO_CLOCK_H_
#define DSYS_DEMO_CLOCK_H_

namespace dsys {

// What an audio stream last told about its device, in milliseconds of the
// track and of the monotonic clock.
struct AudioProgress {
	bool valid = false;       // a callback has run since the last start or seek
	double handed_ms = 0;     // track time of the end of what the device was given
	double buffered_ms = 0;   // how much of that the device still holds
	double at_ms = 0;         // monotonic time of that callback
};

class DemoClock {
public:
	// Starts at time 0, running.
	void start(double now_ms) { seek(0, now_ms); paused = false; }
	// Jumps to t; the reading may go back here, and only here.
	void seek(double t, double now_ms);
	// A paused clock holds its reading; resuming runs on from there.
	void set_paused(bool pause, double now_ms);
	bool is_paused() const { return paused; }

	// The demo time in milliseconds at monotonic time now_ms. audio is the
	// music's progress while music plays, null without music (or once it
	// has ended, when the clock runs on with the monotonic clock).
	double read(double now_ms, const AudioProgress *audio);

private:
	double base = 0;    // the reading at `since`
	double since = 0;   // monotonic time of the last start, seek or resume
	double last = 0;    // the last reading, which the next may not undercut
	bool paused = false;
	bool following_audio = false;
};

}  // namespace dsys

#endif  // DSYS_DEMO_CLOCK_H_
