// How far the show's picture is from its sound: plays the whole show with
// music on SDL's disk audio driver, whose output file grows as the device
// plays, and compares the demo time of every frame with the audio position
// seen from that file. A thread watches the file's size twice a
// millisecond: the driver writes a buffer and then plays it for the
// buffer's length, so the position at a moment is where the last buffer
// written lies in the track plus the time since it was written. Silence the
// device played before the music is found in the file and left out. Prints
// the largest and typical differences; CLOCK_DRIFT_TABLE=FILE also writes
// every frame's times and the file's growth.
//
//     cd build/show && SDL_AUDIODRIVER=disk ../bench/clock_drift [WxH]
//
// The driver must play in real time: SDL_DISKAUDIODELAY is set to the
// length of one buffer unless given.
#include <math.h>
#include <pthread.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <SDL/SDL.h>
#include <vorbis/vorbisfile.h>

#include "common/log.h"
#include "common/timer.h"
#include "dsys/dsys.h"
#include "quelmar/gfx_context.h"
#include "quelmar/scene_loader.h"
#include "sdlvf.h"
#include "vendra.h"

namespace {

const int rate = 44100;
const int frame_bytes = 4;          // 16-bit stereo
const int device_frames = 2048;

struct Growth {
	double at_ms;
	long long bytes;
};

std::atomic<bool> watching{true};
std::vector<Growth> growth;

void watch_file(const char *path)
{
	// A watcher that the scheduler holds back would see the file grow late
	// and blame the clock: it runs ahead of the show where it may.
	struct sched_param sp;
	sp.sched_priority = sched_get_priority_min(SCHED_FIFO);
	pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp);
	long long last = -1;
	while(watching) {
		struct stat st;
		if(stat(path, &st) == 0 && st.st_size != last) {
			last = st.st_size;
			growth.push_back({monotonic_msec(), (long long)st.st_size});
		}
		usleep(500);
	}
}

// Frames of silence the device wrote before the music: SDL's audio thread
// may play a buffer of silence before the device is unpaused.
long long silence_frames;

// The first frame with a sample other than zero, in 16-bit stereo.
long long first_sound(FILE *fp)
{
	short s[2];
	for(long long n = 0; fread(s, sizeof s, 1, fp) == 1; n++) {
		if(s[0] || s[1]) return n;
	}
	return -1;
}

// Where the music starts in the device's output: its first sound there,
// less where the sound starts in the track itself.
bool find_silence(const char *out, const char *track)
{
	FILE *fp = fopen(out, "rb");
	long long in_file = fp ? first_sound(fp) : -1;
	if(fp) fclose(fp);

	OggVorbis_File vf;
	if(ov_fopen(track, &vf) != 0) return false;
	long long in_track = -1, n = 0;
	char buf[4096];
	int section;
	long got;
	while(in_track < 0 && (got = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0) {
		short *smp = (short*)buf;
		for(long i = 0; i < got / 2; i++) {
			if(smp[i]) {
				in_track = n + i / 2;
				break;
			}
		}
		n += got / frame_bytes;
	}
	ov_clear(&vf);
	if(in_file < 0 || in_track < 0) return false;
	silence_frames = in_file - in_track;
	return true;
}

// When each buffer of the device's output began to reach the file: stdio
// may pass one buffer on in two writes a moment apart, and the buffer plays
// from the first.
std::vector<Growth> buffer_starts()
{
	const long long buffer_bytes = (long long)device_frames * frame_bytes;
	std::vector<Growth> starts;
	long long seen = 0;
	for(const Growth &g : growth) {
		long long buffers = (g.bytes + buffer_bytes - 1) / buffer_bytes;
		if(buffers > seen) {
			starts.push_back({g.at_ms, buffers});
			seen = buffers;
		}
	}
	return starts;
}

// Track milliseconds being heard at monotonic time t: where the last buffer
// begun lies in the track, plus the time since, at most its length.
bool audio_position(const std::vector<Growth> &starts, double t, double *pos)
{
	auto it = std::upper_bound(starts.begin(), starts.end(), t,
			[](double v, const Growth &g) { return v < g.at_ms; });
	if(it == starts.begin()) return false;
	const Growth &g = *(it - 1);
	double buffer_ms = device_frames * 1000.0 / rate;
	double start = (double)((g.bytes - 1) * device_frames - silence_frames) * 1000.0 / rate;
	if(start < 0) return false;  // before the music
	*pos = start + std::min(t - g.at_ms, buffer_ms);
	return true;
}

}  // namespace

int main(int argc, char **argv)
{
	const char *out = "/tmp/vendra_clock_drift.raw";
	setenv("SDL_AUDIODRIVER", "disk", 0);
	setenv("SDL_DISKAUDIOFILE", out, 1);
	char delay[16];
	snprintf(delay, sizeof delay, "%d", device_frames * 1000 / rate);
	setenv("SDL_DISKAUDIODELAY", delay, 0);
	unlink(out);

	int w = 640, h = 480;
	if(argc > 1 && sscanf(argv[1], "%dx%d", &w, &h) != 2) {
		fprintf(stderr, "usage: clock_drift [WIDTHxHEIGHT]\n");
		return 2;
	}
	if(!create_graphics_context(w, h, false)) return 1;
	set_verbosity(1);
	set_scene_data_path("data/img");
	std::vector<dsys::Part *> parts;
	create_parts(&parts);
	for(dsys::Part *p : parts) dsys::add_part(p);
	if(!dsys::start_demo()) return 1;
	std::thread watcher(watch_file, out);
	if(sdlvf_init(music_fname) != 0) {
		fprintf(stderr, "clock_drift: no music\n");
		return 1;
	}
	dsys::set_audio_source(sdlvf_progress);

	std::vector<std::pair<double, unsigned long>> frames;  // monotonic, demo time
	for(;;) {
		SDL_Event ev;
		while(SDL_PollEvent(&ev)) {
		}
		sdlvf_check();
		if(dsys::update_graphics() == -1) break;
		frames.push_back({monotonic_msec(), dsys::get_demo_time()});
	}
	sdlvf_done();
	watching = false;
	watcher.join();

	if(!find_silence(out, music_fname)) {
		fprintf(stderr, "clock_drift: no sound found in %s\n", out);
		return 1;
	}
	printf("silence before the music in the device's output: %.1f ms\n", silence_frames * 1000.0 / rate);

	std::vector<Growth> starts = buffer_starts();
	std::vector<double> diffs;
	std::vector<bool> settled_from;  // whether the music had played a second by then
	FILE *table = getenv("CLOCK_DRIFT_TABLE") ? fopen(getenv("CLOCK_DRIFT_TABLE"), "w") : 0;
	for(const auto &f : frames) {
		double pos;
		// Only while the music plays: after its end the clock runs alone.
		if(audio_position(starts, f.first, &pos) && f.first < growth.back().at_ms) {
			diffs.push_back(f.second - pos);
			settled_from.push_back(pos >= 1000.0);
			if(table) fprintf(table, "%.3f %lu %.3f\n", f.first, f.second, pos);
		}
	}
	if(table) {
		fprintf(table, "# growth\n");
		for(const Growth &g : growth) fprintf(table, "%.3f %lld\n", g.at_ms, g.bytes);
		fclose(table);
	}
	if(diffs.empty()) {
		fprintf(stderr, "clock_drift: no frame while the music played\n");
		return 1;
	}
	std::vector<double> mag(diffs.size());
	for(size_t i = 0; i < diffs.size(); i++) mag[i] = fabs(diffs[i]);
	std::sort(mag.begin(), mag.end());
	double sum = 0;
	for(double d : diffs) sum += d;
	printf("frames compared: %zu over %.1f s of music\n", diffs.size(),
			(growth.back().at_ms - growth.front().at_ms) / 1000.0);
	printf("demo time - audio position: mean %+.2f ms, median |d| %.2f ms, 99th percentile |d| %.2f ms, "
			"largest |d| %.2f ms\n", sum / diffs.size(), mag[mag.size() / 2],
			mag[(size_t)(mag.size() * 0.99)], mag.back());
	printf("one frame at 60 fps is 16.67 ms: %s\n", mag.back() <= 16.67 ? "within" : "EXCEEDED");
	// The device's first buffers come unevenly while the program is still
	// busy starting; how it runs once settled is the figure that lasts.
	std::vector<double> settled;
	for(size_t i = 0; i < diffs.size(); i++) {
		if(settled_from[i]) settled.push_back(fabs(diffs[i]));
	}
	if(!settled.empty()) {
		std::sort(settled.begin(), settled.end());
		printf("after the first second of music: %zu frames, largest |d| %.2f ms, %s\n", settled.size(),
				settled.back(), settled.back() <= 16.67 ? "within one frame" : "EXCEEDED");
	}

	for(dsys::Part *p : parts) delete p;
	destroy_graphics_context();
	return 0;
}
