#include "sdlvf.h"

#include <errno.h>
#include <string.h>

#include <atomic>

#include <SDL/SDL.h>
#include <vorbis/vorbisfile.h>

#include "common/log.h"
#include "common/timer.h"

namespace {

const char *const audio_errors[] = {
	"playing audio",
	"audio playback has been stopped",
	"could not open input file for reading",
	"input file does not appear to be an valid bitstream",
	"unable to get information about the current logical bitstream",
	"unable to open the audio device"
};

// Largest single ov_read, and so the most that is held back across a
// device reopen.
const int read_size = 4096;
// A stream that yields nothing but read errors this many times in a row
// (an unreadable file, a broken link) is treated as ended, so the audio
// thread never spins on it.
const int max_read_errors = 64;

// Shared between the main thread and the callback. The callback is the only
// reader of the decoder while playing; the main thread touches it only with
// the device closed or locked. The flags are written by the callback and
// read and cleared by the main thread; while either is set the callback
// writes nothing.
OggVorbis_File audio_vf;
std::atomic<int> audio_stopped;
std::atomic<int> audio_reopen;

// Main thread only.
bool decoder_open;
bool device_open;
int reopen_error;  // the failure of the last reopen, returned by every check

// The callback's own state: a change it has seen but not yet published, and
// the first samples of a new logical stream held back across the reopen.
// The main thread resets it only while no device is open, or under the
// audio lock.
struct CallbackState {
	int stopped;
	int reopen;
	char buf[read_size];
	int buflen;
	int curr;  // logical stream being decoded, -1 before the first read
};
CallbackState cb;

// How far the callback has handed the track to the device, for the demo
// clock. Written by the callback, which SDL runs under the audio lock, and
// read or reset by the main thread under that lock.
struct Progress {
	long long handed_frames;  // track frames handed out since the last seek
	long long base_frames;    // track frame where that counting began
	double at_ms;             // monotonic time of the last callback
	bool valid;               // a callback has handed samples since the seek
};
Progress progress;
int frame_bytes = 4;        // bytes per frame of the open stream
long stream_rate = 44100;   // frames per second of the open stream
const int device_frames = 2048;  // the device's buffer, in frames

void audio_callback(void *, Uint8 *stream, int len)
{
	// Publish what the previous call saw, one call late, so that the main
	// thread never sees a flag while the callback is still decoding.
	if(cb.stopped || cb.reopen) {
		if(cb.stopped) audio_stopped = 1;
		if(cb.reopen) audio_reopen = 1;
		cb.stopped = cb.reopen = 0;
	}
	if(audio_stopped || audio_reopen) {
		memset(stream, 0, len);
		return;
	}

	int written = 0;
	if(cb.buflen > 0) {
		int n = cb.buflen < len ? cb.buflen : len;
		memcpy(stream, cb.buf, n);
		memmove(cb.buf, cb.buf + n, cb.buflen - n);
		cb.buflen -= n;
		written = n;
	}

	int errors = 0;
	while(written < len) {
		int want = len - written < read_size ? len - written : read_size;
		int prev = cb.curr;
		char *dest = (char*)stream + written;
		long got = ov_read(&audio_vf, dest, want, 0, 2, 1, &cb.curr);
		if(got < 0) {
			// A hole or a decoding error: skip it and read on.
			cb.curr = prev;
			if(++errors >= max_read_errors) {
				cb.stopped = 1;
				break;
			}
			continue;
		}
		errors = 0;
		if(got == 0) {
			cb.stopped = 1;
			break;
		}
		if(cb.curr != prev && prev != -1) {
			// The new stream may need another device format: keep its first
			// samples for after the reopen and leave silence in their place.
			memcpy(cb.buf, dest, got);
			cb.buflen = (int)got;
			cb.reopen = 1;
			break;
		}
		written += (int)got;
	}
	if(written < len) {
		memset(stream + written, 0, len - written);
	}
	if(written > 0) {
		progress.handed_frames += written / frame_bytes;
		progress.at_ms = monotonic_msec();
		progress.valid = true;
	}
}

// Opens the device for the current logical stream and starts it. A
// machine without a sound device is no fault at the first opening: the
// show plays on without sound, and one warning says so.
int open_device(bool first)
{
	vorbis_info *vi = ov_info(&audio_vf, -1);
	if(!vi) {
		error("music: %s", audio_errors[SDLVF_INFO_ERROR]);
		return SDLVF_INFO_ERROR;
	}

	SDL_AudioSpec spec;
	memset(&spec, 0, sizeof spec);
	spec.freq = (int)vi->rate;
	spec.format = AUDIO_S16LSB;
	spec.channels = (Uint8)vi->channels;
	spec.samples = device_frames;
	frame_bytes = 2 * vi->channels;
	stream_rate = vi->rate;
	spec.callback = audio_callback;
	spec.userdata = 0;
	// No obtained spec: SDL converts to whatever the hardware takes.
	if(vi->channels > 255 || SDL_OpenAudio(&spec, 0) == -1) {
		if(first && vi->channels <= 255) {
			warning("no sound device (%s): the show plays without sound", SDL_GetError());
			return SDLVF_DEVICE_ERROR;
		}
		error("music: %s (%ld Hz, %d channels): %s", audio_errors[SDLVF_DEVICE_ERROR],
				vi->rate, vi->channels, SDL_GetError());
		return SDLVF_DEVICE_ERROR;
	}
	device_open = true;
	SDL_PauseAudio(0);
	return SDLVF_PLAYING;
}

void close_device()
{
	if(device_open) {
		// Waits for the callback to return and ends the audio thread.
		SDL_CloseAudio();
		device_open = false;
	}
}

void reset_callback_state()
{
	cb.stopped = 0;
	cb.reopen = 0;
	cb.buflen = 0;
	cb.curr = -1;
}

}  // namespace

int sdlvf_init(const char *fname)
{
	sdlvf_done();

	FILE *fp = fname ? fopen(fname, "rb") : 0;
	if(!fp) {
		error("music: %s: %s (%s)", fname ? fname : "(null)",
				audio_errors[SDLVF_FILE_ERROR], strerror(errno));
		return SDLVF_FILE_ERROR;
	}
	if(ov_open(fp, &audio_vf, 0, 0) < 0) {
		fclose(fp);
		error("music: %s: %s", fname, audio_errors[SDLVF_BITSTREAM_ERROR]);
		return SDLVF_BITSTREAM_ERROR;
	}
	decoder_open = true;
	// Opening a chained file can leave it positioned after the first stream
	// when all of that stream's audio fits in one page; start at sample 0.
	if(ov_seekable(&audio_vf)) {
		ov_pcm_seek(&audio_vf, 0);
	}

	audio_stopped = 0;
	audio_reopen = 0;
	reopen_error = 0;
	reset_callback_state();
	progress = Progress();

	int res = open_device(true);
	if(res != SDLVF_PLAYING) {
		if(res != SDLVF_DEVICE_ERROR) error("music: %s could not be played", fname);
		sdlvf_done();
	}
	return res;
}

int sdlvf_check()
{
	if(!decoder_open) return SDLVF_STOPPED;
	if(reopen_error) return reopen_error;
	if(audio_stopped) return SDLVF_STOPPED;
	if(!audio_reopen) return SDLVF_PLAYING;

	// A new logical stream has begun; the callback writes nothing until the
	// flags are cleared, and closing the device stops it for good.
	close_device();
	audio_stopped = 0;
	audio_reopen = 0;
	reopen_error = open_device(false);
	return reopen_error;
}

int sdlvf_seek(double seconds)
{
	if(!decoder_open) return OV_EINVAL;
	SDL_LockAudio();
	int res = ov_time_seek_lap(&audio_vf, seconds);
	// Samples held back for a pending reopen came from before the seek.
	cb.buflen = 0;
	// The clock waits for the first callback after the seek.
	progress = Progress();
	progress.base_frames = ov_pcm_tell(&audio_vf);
	// A seek back from the end plays again.
	audio_stopped = 0;
	cb.stopped = 0;
	SDL_UnlockAudio();
	return res;
}

void sdlvf_pause(bool pause)
{
	if(device_open) {
		SDL_PauseAudio(pause ? 1 : 0);
	}
}

bool sdlvf_progress(dsys::AudioProgress *out)
{
	if(!decoder_open || !device_open || audio_stopped || reopen_error) return false;
	SDL_LockAudio();
	Progress p = progress;
	SDL_UnlockAudio();
	double frame_ms = 1000.0 / (double)stream_rate;
	out->valid = p.valid;
	out->handed_ms = (double)(p.base_frames + p.handed_frames) * frame_ms;
	out->buffered_ms = device_frames * frame_ms;
	out->at_ms = p.at_ms;
	return true;
}

void sdlvf_done()
{
	close_device();
	if(decoder_open) {
		ov_clear(&audio_vf);  // also closes the file
		decoder_open = false;
	}
	audio_stopped = 0;
	audio_reopen = 0;
	reopen_error = 0;
}

const char *sdlvf_strerror(int code)
{
	if(code < 0 || code >= (int)(sizeof audio_errors / sizeof *audio_errors)) {
		return "unknown audio error";
	}
	return audio_errors[code];
}
