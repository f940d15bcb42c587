// The progress line on the terminal: frames done, show time, speed against
// real time and the time left. On a terminal it is redrawn in place a few
// times a second; elsewhere (a log file) a line is written every ten
// seconds.
#ifndef RENDER_PROGRESS_H_
#define RENDER_PROGRESS_H_

class Progress {
public:
	// total frames to make at fps frames per second.
	Progress(long total, int fps);

	// Reports frames done, the last at show time show_msec.
	void update(long done, unsigned long show_msec);
	// Draws the final state and ends the line.
	void finish(long done, unsigned long show_msec);

private:
	void draw(long done, unsigned long show_msec, bool last);

	long total;
	int fps;
	double started;     // real milliseconds at the start
	double last_drawn;  // real milliseconds of the last drawing
	bool tty;
};

#endif  // RENDER_PROGRESS_H_
