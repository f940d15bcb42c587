// Writing Ogg Vorbis music for tests: one complete logical stream at a
// time, its samples given by a function (a chained file is several streams
// in a row).
#ifndef TEST_SUPPORT_VORBIS_WRITER_H_
#define TEST_SUPPORT_VORBIS_WRITER_H_

#include <stdio.h>

#include <functional>

// Appends a stream of `samples` frames to fp; sample(channel, index) gives
// each value, -1 to 1. False when the encoder refuses the format.
bool append_vorbis_stream(FILE *fp, int rate, int channels, long samples, int serial, float quality,
		const std::function<float(int, long)> &sample);

#endif  // TEST_SUPPORT_VORBIS_WRITER_H_
