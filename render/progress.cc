/*
 * Draws a progress line on stderr with a bar, frame counts, speed and time left. update is
 * throttled: every 200 ms on a terminal, redrawn in place with a carriage return, or every 10 s
 * otherwise, one line each for logs. finish draws the closing line with the time taken.
 */
#include "progress.h"

#include <stdio.h>
#include <unistd.h>

#include "frame_hooks.h"

namespace {

void format_clock(char *buf, size_t size, double sec)
{
	// Rounds to the nearest second, with negatives shown as 0:00. 62.5 s gives 63, shown as
	// "1:03".
	long s = sec < 0.0 ? 0 : (long)(sec + 0.5);
	snprintf(buf, size, "%ld:%02ld", s / 60, s % 60);
}

}  // namespace

Progress::Progress(long total, int fps)
	: total(total), fps(fps), started(real_msec()), last_drawn(started),
	tty(isatty(2))
{
}

void Progress::update(long done, unsigned long show_msec)
{
	double now = real_msec();
	if(now - last_drawn < (tty ? 200.0 : 10000.0)) return;
	last_drawn = now;
	draw(done, show_msec, false);
}

void Progress::finish(long done, unsigned long show_msec)
{
	draw(done, show_msec, true);
}

void Progress::draw(long done, unsigned long show_msec, bool last)
{
	const int bar_len = 30;
	double elapsed = (real_msec() - started) / 1000.0;
	// A total of zero shows a full bar instead of dividing by zero.
	double frac = total > 0 ? (double)done / total : 1.0;
	int filled = (int)(frac * bar_len);
	char bar[bar_len + 1];
	for(int i = 0; i < bar_len; i++) bar[i] = i < filled ? '#' : '-';
	bar[bar_len] = 0;

	// Speed as the show seconds made per real second: 1x is real time.
	double made = (double)done / fps;
	// 600 frames at 60 fps is 10 show seconds. Made in 20 real seconds, that reads 0.50x.
	double speed = elapsed > 0.0 ? made / elapsed : 0.0;
	// Assumes the remaining frames go at the average rate so far: 600 of 1800 frames in 20 s
	// leaves 40 s.
	double left = done > 0 ? elapsed * (total - done) / done : 0.0;
	char eta[32], took[32];
	format_clock(eta, sizeof eta, left);
	format_clock(took, sizeof took, elapsed);

	// On a terminal, the two trailing spaces cover leftovers of a longer previous line. The last
	// line ends with a newline.
	fprintf(stderr, "%s[%s] %ld/%ld frames  show %.1f s  %.2fx real time  %s %s%s",
			tty ? "\r" : "", bar, done, total, show_msec / 1000.0, speed,
			last ? "took" : "left", last ? took : eta, tty && !last ? "  " : "\n");
	fflush(stderr);
}
