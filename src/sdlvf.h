// Music streaming: one Ogg Vorbis file decoded with libvorbisfile straight
// into SDL's audio callback, played once from start to end.
//
// The callback runs on SDL's audio thread. When a chained file starts a new
// logical stream, the callback holds back the first samples of that stream,
// stops writing and raises a flag; the main thread, which calls sdlvf_check
// once per frame, then reopens the device with the new stream's rate and
// channel count, and the held-back samples are played first. The end of the
// file is published the same way. Apart from sdlvf_check, which must be
// called regularly, nothing here is meant for the audio thread.
#ifndef SDLVF_H_
#define SDLVF_H_

#include "dsys/demo_clock.h"

// Result codes of sdlvf_init and sdlvf_check; sdlvf_strerror gives the text.
enum {
	SDLVF_PLAYING = 0,
	SDLVF_STOPPED = 1,
	SDLVF_FILE_ERROR = 2,       // the file cannot be opened
	SDLVF_BITSTREAM_ERROR = 3,  // not an Ogg Vorbis file
	SDLVF_INFO_ERROR = 4,       // no information on the current stream
	SDLVF_DEVICE_ERROR = 5      // the audio device cannot be opened
};

// Opens the file and starts playback (closing any music already open).
// Returns 0, or 2 to 5 after logging the cause and releasing what it opened;
// no sound device (5) is logged as a warning, since the show plays on.
int sdlvf_init(const char *fname);

// Services the stream on the main thread; call it once per frame. Returns 0
// while playing, 1 once the music has ended (or when none is open), and 4 or
// 5 when the device could not be reopened for the next logical stream; that
// failure is returned again on every later call.
int sdlvf_check();

// Seeks to a time in seconds (lapped, so without a click) with the audio
// device locked. Returns libvorbisfile's result: 0, or a negative OV_ code
// (OV_EINVAL when no music is open).
int sdlvf_seek(double seconds);

// Pauses or resumes the audio device; nothing when none is open.
void sdlvf_pause(bool pause);
// What the demo clock needs to follow the music: how far into the track
// the device has been given samples, how much it still holds, and when.
// False when no music plays (none open, ended, or the device failed).
bool sdlvf_progress(dsys::AudioProgress *out);
// Closes the audio device and the decoder; harmless when nothing is open.
void sdlvf_done();

// The text of a result code; "unknown audio error" outside 0 to 5.
const char *sdlvf_strerror(int code);

#endif  // SDLVF_H_
