#include "director/waveform.h"

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include <vorbis/vorbisfile.h>

#include "common/log.h"
#include "common/timer.h"

namespace {

std::thread *reader;
std::atomic<bool> stop_reading;
std::atomic<bool> done;    // result is whole
std::atomic<bool> failed;  // the file could not be read
bool reported;
double read_ms;
std::string music;
Waveform result;  // written by the reader only until done

void read_peaks(std::string path)
{
	// Below the drawing, which wants both cores while the show starts.
	setpriority(PRIO_PROCESS, (id_t)syscall(SYS_gettid), 10);
	double started = monotonic_msec();
	OggVorbis_File vf;
	if(ov_fopen(path.c_str(), &vf) != 0) {
		failed = true;  // told from the main thread: the log is not for threads
		return;
	}
	vorbis_info *vi = ov_info(&vf, -1);
	long rate = vi ? vi->rate : 44100;
	int channels = vi ? vi->channels : 2;
	long per_bucket = std::max(1L, (long)(rate * result.bucket_ms / 1000));
	long frames = 0;
	int peak = 0;
	char buf[16384];
	int section;
	long got;
	while(!stop_reading && (got = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) != 0) {
		if(got < 0) continue;  // a hole in the stream: the next packet goes on
		const short *s = (const short*)buf;
		long n = got / 2;
		for(long i = 0; i < n; i++) {
			peak = std::max(peak, abs((int)s[i]));
			if((i + 1) % channels == 0 && ++frames == per_bucket) {
				result.peaks.push_back(peak / 32768.0f);
				frames = 0;
				peak = 0;
			}
		}
	}
	if(frames > 0) result.peaks.push_back(peak / 32768.0f);
	ov_clear(&vf);
	if(stop_reading) return;
	read_ms = monotonic_msec() - started;
	done = true;
}

}  // namespace

float Waveform::peak_between(double t0, double t1) const
{
	long a = std::max(0L, (long)(t0 / bucket_ms));
	long b = std::min((long)peaks.size(), (long)(t1 / bucket_ms) + 1);
	float p = 0;
	for(long i = a; i < b; i++) p = std::max(p, peaks[i]);
	return p;
}

void waveform_start(const char *music_file)
{
	if(reader || !music_file) return;
	music = music_file;
	reader = new std::thread(read_peaks, music);
	atexit(waveform_stop);
}

const Waveform *waveform_ready()
{
	return done ? &result : 0;
}

void waveform_report()
{
	if(reported || !(done || failed)) return;
	reported = true;
	if(done) info("%s: waveform read in %.0f ms", music.c_str(), read_ms);
	else warning("%s: cannot be read; the timeline shows no waveform", music.c_str());
}

void waveform_stop()
{
	if(!reader) return;
	stop_reading = true;
	reader->join();
	delete reader;
	reader = 0;
}
