// The music's peak envelope for the director's timeline: the loudest
// sample of every 10 ms, read from the Ogg Vorbis file by a thread of its
// own at a low priority, so that nothing on the screen waits for it. Read
// once; the result stays until the program ends.
#ifndef DIRECTOR_WAVEFORM_H_
#define DIRECTOR_WAVEFORM_H_

#include <vector>

struct Waveform {
	double bucket_ms = 10;
	std::vector<float> peaks;  // 0 to 1, one a bucket from the music's start

	// The loudest peak between two times.
	float peak_between(double t0, double t1) const;
};

// Starts reading the file in the background; later calls do nothing.
void waveform_start(const char *music_file);
// The envelope once it is read; null while it is read, and for good when
// the file cannot be read (logged once, naming it).
const Waveform *waveform_ready();
// Logs, once, how long the reading took or that the file cannot be read;
// nothing while it is read. Main thread only, as the log is.
void waveform_report();
// Stops the reading and waits for its thread (at exit).
void waveform_stop();

#endif  // DIRECTOR_WAVEFORM_H_
