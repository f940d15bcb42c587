#include "dsys/demo_clock.h"

namespace dsys {

namespace {

// How long the picture waits for music that was promised but does not come.
const double max_audio_wait_ms = 500;

}  // namespace

void DemoClock::seek(double t, double now_ms)
{
	base = last = t < 0 ? 0 : t;
	since = now_ms;
	following_audio = false;
}

void DemoClock::set_paused(bool pause, double now_ms)
{
	if(pause == paused) return;
	if(pause) {
		base = last;
	}
	since = now_ms;
	following_audio = false;
	paused = pause;
}

double DemoClock::read(double now_ms, const AudioProgress *audio)
{
	if(paused) return last;

	double t;
	if(audio) {
		if(audio->valid) {
			// The sample being heard at the callback, advanced smoothly with
			// the monotonic clock, but never past what the device was given.
			double heard = audio->handed_ms - audio->buffered_ms;
			t = heard + (now_ms - audio->at_ms);
			if(t > audio->handed_ms) t = audio->handed_ms;
			following_audio = true;
		} else {
			// Music is coming but has not started (or restarted after a
			// seek): the picture waits for it, though not for a device that
			// never plays at all.
			double waited = now_ms - since;
			t = waited > max_audio_wait_ms ? base + (waited - max_audio_wait_ms) : base;
		}
	} else {
		if(following_audio) {
			// The music has ended: run on from where it left the clock.
			base = last;
			since = now_ms;
			following_audio = false;
		}
		t = base + (now_ms - since);
	}
	if(t < last) t = last;
	last = t;
	return t;
}

}  // namespace dsys
