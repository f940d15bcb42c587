// vendra-render: the show rendered offline. The same engine, parts and show
// directory as the demo program, but the demo time is set frame by frame
// (exactly frame / fps seconds, however long a frame takes to draw), every
// finished frame is read back and piped to ffmpeg with the music laid
// under it, and the window lives on a private X server nobody has to see.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL/SDL.h>

#include "audio.h"
#include "common/log.h"
#include "common/process_age.h"
#include "dsys/dsys.h"
#include "dsys/phase_probe.h"
#include "encoder.h"
#include "frame_hooks.h"
#include "frame_queue.h"
#include "frame_report.h"
#include "phase_times.h"
#include "fxwt/fxwt.h"
#include "image_write.h"
#include "options.h"
#include "progress.h"
#include "readback.h"
#include "quelmar/gfx_context.h"
#include "quelmar/scene_loader.h"
#include "script_scan.h"
#include "director/show_sync.h"
#include "vendra.h"
#include "xvfb.h"

namespace {

// The stage the program is in, for the exit hook: parts end the program
// with exit() when their content is missing.
enum Stage { STAGE_SETUP, STAGE_LOADING, STAGE_RENDERING, STAGE_DONE };
Stage stage = STAGE_SETUP;

std::vector<dsys::Part *> parts;  // the show's parts, owned here
bool context_up;
Encoder encoder;
std::string wav_fname;            // the temporary music file, "" when none

// What the swap hook does with a finished frame.
struct Capture {
	int w, h;
	bool wanted;                  // read the pixels of this frame
	bool streamed;                // through the readback ring to the video, not into pixels
	bool stream_ok = true;        // false once the video stopped taking frames
	double drawn_at;              // frame_timer msec when the frame was finished
	std::vector<uint32_t> pixels; // BGRA, bottom row first
};
Capture capture;

// The video's frames: read back through a ring of pixel buffer objects and
// written to the encoder on a thread of their own, while the next frames
// are drawn.
Readback readback;
FrameQueue video_frames;
const int readback_ring = 3;
const int queued_frames = 3;

volatile sig_atomic_t interrupted;  // set by SIGINT or SIGTERM

// The clock that times frames for the report: real or processor time.
double (*frame_timer)() = real_msec;

// Each part's and effect's time, when the report asks for it: the drawing
// is finished at every mark, so that each phase pays for its own pixels.
bool timing_phases;
PhaseTimes phase_times;

void time_phase(const char *phase)
{
	glFinish();
	phase_times.end_phase(phase, frame_timer());
}

void on_interrupt(int)
{
	interrupted = 1;
}

void on_swap(void *)
{
	capture.drawn_at = frame_timer();
	if(capture.wanted && capture.streamed) {
		if(capture.stream_ok) capture.stream_ok = readback.read();
	} else if(capture.wanted) {
		glPixelStorei(GL_PACK_ALIGNMENT, 4);
		glReadPixels(0, 0, capture.w, capture.h, GL_BGRA, GL_UNSIGNED_BYTE, capture.pixels.data());
	}
}

void clean_up_render()
{
	if(stage == STAGE_LOADING) {
		fprintf(stderr, "vendra-render: the show could not be loaded (see the messages above)\n");
		xvfb_stop();
		_exit(1);
	}
	video_frames.finish();
	encoder.close();
	if(!wav_fname.empty()) {
		unlink(wav_fname.c_str());
		wav_fname.clear();
	}
	for(dsys::Part *part : parts) {
		delete part;
	}
	parts.clear();
	if(context_up) {
		readback.close();
		context_up = false;
		destroy_graphics_context();
	}
}

std::string absolute(const std::string &path)
{
	if(path.empty() || path[0] == '/') return path;
	char cwd[PATH_MAX];
	if(!getcwd(cwd, sizeof cwd)) return path;
	return std::string(cwd) + "/" + path;
}

std::string program_dir()
{
	char buf[PATH_MAX];
	ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
	if(n <= 0) return ".";
	buf[n] = 0;
	char *slash = strrchr(buf, '/');
	if(slash) *slash = 0;
	return buf;
}

// Whether a file can be made at fname: its directory exists and may be
// written. Returns false after a message.
bool can_write_into_dir_of(const std::string &fname)
{
	std::string dir = fname.substr(0, fname.rfind('/'));
	if(dir.empty()) dir = "/";
	if(access(dir.c_str(), W_OK) == 0) return true;
	fprintf(stderr, "vendra-render: cannot write %s: %s\n", fname.c_str(), strerror(errno));
	return false;
}

// Makes the directory unless it exists. Returns false after a message.
bool make_dir(const std::string &dir)
{
	struct stat st;
	if(stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
	if(mkdir(dir.c_str(), 0777) == 0) return true;
	fprintf(stderr, "vendra-render: cannot make the directory %s: %s\n", dir.c_str(), strerror(errno));
	return false;
}

// The captured frame, turned the right way up, as a PNG file.
bool save_frame_png(const std::string &fname)
{
	std::vector<uint32_t> rows(capture.pixels.size());
	for(int y = 0; y < capture.h; y++) {
		// BGRA bytes are 0xAARRGGBB words on this little-endian machine.
		memcpy(&rows[(size_t)y * capture.w], &capture.pixels[(size_t)(capture.h - 1 - y) * capture.w],
				capture.w * 4);
	}
	return write_png(fname.c_str(), capture.w, capture.h, rows.data(), false);
}

// The names of the parts drawing now, joined by '+'; "-" for none.
std::string running_parts()
{
	std::string names;
	for(dsys::Part *part : parts) {
		const char *name = part->get_name();
		if(name && dsys::get_running(name) == part) {
			if(!names.empty()) names += "+";
			names += name;
		}
	}
	return names.empty() ? "-" : names;
}

// Steps the show through time. Commands run at their own times: before a
// frame, the show is also drawn (and the picture dropped) at the time of
// every command due since the last frame, so that parts start at the time
// the script gives them and not at the next frame's.
// Frames further apart than this are a jump, after which particle
// systems are given a past of particle_past_ms simulated in steps of
// particle_step_ms.
const unsigned long past_gap_ms = 100;
const unsigned long particle_past_ms = 1500;
const unsigned long particle_step_ms = 16;

class Stepper {
public:
	// read_pixels: whether the frames (not the dropped pictures) are read
	// back into capture.pixels.
	Stepper(const ScriptTimes &st, bool read_pixels) : st(st), read_pixels(read_pixels) {}

	// Draws the frame at show time t. Returns false when the show has
	// ended before or at t.
	bool frame(unsigned long t)
	{
		while(next < st.times.size() && st.times[next] <= t) {
			unsigned long c = st.times[next];
			while(next < st.times.size() && st.times[next] <= c) next++;
			if(c < t && (!drawn || c > last) && !draw(c, false)) return false;
		}
		return draw(t, read_pixels);
	}

	// frame_timer msec when the drawing of the last frame began.
	double frame_start() const { return started; }

private:
	bool draw(unsigned long t, bool wanted)
	{
		SDL_Event ev;
		while(SDL_PollEvent(&ev)) {
		}
		capture.wanted = wanted;
		set_frame_clock(t);
		if(timing_phases) glFinish();
		started = frame_timer();
		if(timing_phases) phase_times.begin_frame(started);
		if(!drawn || t - last > past_gap_ms) {
			// A jump (a single shot, a render from the middle): the particle
			// systems get the past that playing to t gives them.
			if(dsys::run_due_commands(t) < 0) return false;
			dsys::advance_running_parts(t, particle_past_ms, particle_step_ms);
		}
		int res = dsys::update_graphics();
		capture.wanted = false;
		drawn = true;
		last = t;
		return res == 0;
	}

	const ScriptTimes &st;
	bool read_pixels;
	double started = 0.0;
	size_t next = 0;
	bool drawn = false;
	unsigned long last = 0;
};

// Show time of frame n at fps frames per second, in whole milliseconds.
unsigned long frame_msec(long n, int fps)
{
	return (unsigned long)((long long)n * 1000 / fps);
}

// The first frame whose time is at or after msec.
long first_frame_at(unsigned long msec, int fps)
{
	return (long)(((long long)msec * fps + 999) / 1000);
}

void print_usage_figures(double startup_msec)
{
	struct rusage ru;
	getrusage(RUSAGE_SELF, &ru);
	printf("start-up: %.0f ms from process start to the first frame\n", startup_msec);
	printf("peak resident memory: %.1f MB\n", ru.ru_maxrss / 1024.0);
}

// Opens the window: on a private X server unless asked for the current
// display. Returns false after a message.
bool open_window(const RenderOptions &opt)
{
	setenv("SDL_AUDIODRIVER", "dummy", 1);  // the music goes to the file only
	if(!opt.on_display) {
		if(!xvfb_start(opt.width, opt.height)) return false;
		// A frame on a private server is never looked at.
		set_swap_presents(false);
	} else if(!getenv("DISPLAY") || !*getenv("DISPLAY")) {
		fprintf(stderr, "vendra-render: --on-display given, but DISPLAY is not set\n");
		return false;
	}
	atexit(xvfb_stop);

	GraphicsInitParameters gip = {0, 0, 32, 24, 8, false, DONT_CARE_BPP | DONT_CARE_DEPTH};
	if(access("quelmar.conf", R_OK) == 0) {
		GraphicsInitParameters *conf = load_graphics_context_config("quelmar.conf");
		if(!conf) return false;
		gip = *conf;
	}
	gip.x = opt.width;
	gip.y = opt.height;
	gip.fullscreen = false;
	gip.quality = opt.quality;
	gip.quality_from = opt.quality_from;

	// Start-up reports the system on the console; unasked, that stays in
	// the log file. Errors go to the standard error stream and still show.
	fflush(stdout);
	int saved_stdout = dup(1);
	if(!opt.verbose && saved_stdout != -1) {
		int devnull = open("/dev/null", O_WRONLY);
		if(devnull != -1) {
			dup2(devnull, 1);
			close(devnull);
		}
	}
	bool context_ok = create_graphics_context(gip);
	fflush(stdout);
	if(saved_stdout != -1) {
		dup2(saved_stdout, 1);
		close(saved_stdout);
	}
	if(!context_ok) {
		fprintf(stderr, "vendra-render: cannot open a %dx%d OpenGL window\n", opt.width, opt.height);
		return false;
	}
	context_up = true;
	// Start-up sets the console's verbosity itself.
	set_verbosity(opt.verbose ? 3 : 2);
	atexit(clean_up_render);
	// An interrupted render stops between frames and finishes its files,
	// so what was made so far stays playable.
	signal(SIGINT, on_interrupt);
	signal(SIGTERM, on_interrupt);
	fxwt::set_window_title(title_str);

	capture.w = opt.width;
	capture.h = opt.height;
	capture.pixels.resize((size_t)opt.width * opt.height);
	set_swap_callback(on_swap, 0);
	return true;
}

// Builds the parts and starts the demo at time 0. A part whose content is
// missing ends the program. Returns false after a message when the script
// cannot be opened.
bool load_show(const char *script)
{
	stage = STAGE_LOADING;
	set_scene_data_path("data/img");
	feed_shader_parts(music_fname, cue_fname);
	create_parts(&parts);
	for(dsys::Part *part : parts) {
		dsys::add_part(part);
	}
	// The tracks of sync/, so that the video is what the show plays.
	load_show_sync(cue_fname);
	stage = STAGE_RENDERING;

	set_frame_clock(0);
	dsys::set_demo_script(script);
	if(!dsys::start_demo()) {
		fprintf(stderr, "vendra-render: cannot open the demo script %s\n", script);
		return false;
	}
	return true;
}

// Saves the frames at the times of opt.shots as PNG files. Returns the
// exit status.
int render_shots(RenderOptions &opt, Stepper &stepper)
{
	std::sort(opt.shots.begin(), opt.shots.end());
	opt.shots.erase(std::unique(opt.shots.begin(), opt.shots.end()), opt.shots.end());
	for(long t : opt.shots) {
		if(interrupted) break;
		if(!stepper.frame(t)) {
			fprintf(stderr, "vendra-render: the show ended before %.3f s\n", t / 1000.0);
			return 1;
		}
		char name[64];
		snprintf(name, sizeof name, "/frame_%07ld.png", t);
		std::string fname = opt.shot_dir + name;
		if(!save_frame_png(fname)) return 1;
		printf("%s\n", fname.c_str());
	}
	return 0;
}

// Starts the encoder with the music of frames [first, end). Returns false
// after a message when ffmpeg cannot be started; missing music only warns.
bool open_encoder(const RenderOptions &opt, long first, long end)
{
	EncoderSettings es;
	es.video = !opt.music_only;
	es.width = opt.width;
	es.height = opt.height;
	es.fps = opt.fps;
	es.output = opt.output;
	es.preset = opt.preset;
	es.crf = opt.crf;
	es.video_bitrate = opt.video_bitrate;
	if(opt.music) {
		char tmpl[] = "/tmp/vendra-render-XXXXXX.wav";
		int fd = mkstemps(tmpl, 4);
		if(fd == -1) {
			fprintf(stderr, "vendra-render: cannot make a temporary file: %s\n", strerror(errno));
			return false;
		}
		close(fd);
		wav_fname = tmpl;
		// Frame n is shown at n / fps seconds, exactly; its demo time is
		// that, in whole milliseconds.
		if(write_music_wav(music_fname, (double)first / opt.fps, (double)(end - first) / opt.fps,
				wav_fname.c_str())) {
			es.audio = wav_fname;
		} else if(opt.music_only) {
			return false;
		} else {
			fprintf(stderr, "vendra-render: the video will have no sound\n");
		}
	}
	return encoder.open(es);
}

// Draws frames [first, end) into the video, the picture files and the
// report that opt asks for. Returns the exit status.
int render_frames(const RenderOptions &opt, Stepper &stepper, long first, long end)
{
	bool video = !opt.output.empty();
	if(video && !open_encoder(opt, first, end)) return 1;
	if(video) {
		video_frames.start((size_t)opt.width * opt.height, queued_frames,
				[](const uint32_t *pixels) { return encoder.write_frame(pixels); });
		readback.open(opt.width, opt.height, readback_ring,
				[](const uint32_t *pixels) { return video_frames.push(pixels); });
		capture.streamed = true;
	}

	FrameReport report;
	Progress progress(end - first, opt.fps);
	double startup_msec = -1.0;
	long done = 0;
	for(long n = first; n < end && !interrupted; n++) {
		unsigned long t = frame_msec(n, opt.fps);
		if(!stepper.frame(t)) break;
		if(startup_msec < 0.0) startup_msec = msec_since_process_start();
		if(!opt.report.empty()) {
			report.add(t, capture.drawn_at - stepper.frame_start(), running_parts());
			if(timing_phases) phase_times.add_frame(running_parts());
		}
		if(video && !capture.stream_ok) return 1;
		if(!opt.frames_dir.empty()) {
			char name[64];
			snprintf(name, sizeof name, "/frame_%06ld.png", n);
			if(!save_frame_png(opt.frames_dir + name)) return 1;
		}
		done++;
		if(opt.progress) progress.update(done, t);
	}
	if(opt.progress) progress.finish(done, done ? frame_msec(first + done - 1, opt.fps) : 0);
	if(interrupted) {
		fprintf(stderr, "vendra-render: interrupted after %ld frames\n", done);
	}

	if(video) {
		// The last frames are still in the ring and the queue.
		capture.streamed = false;
		bool written = readback.flush() && video_frames.finish();
		readback.close();
		if(!encoder.close() || !written) return 1;
		printf("video: %s\n", opt.output.c_str());
	}
	if(!opt.frames_dir.empty()) {
		printf("frames: %s\n", opt.frames_dir.c_str());
	}
	if(!opt.report.empty()) {
		char title[256];
		snprintf(title, sizeof title,
				"Frame times at %dx%d, %d fps (%sdrawing only, capture and encoding excluded)",
				opt.width, opt.height, opt.fps, opt.cpu_time ? "processor time of all threads, " : "");
		std::string txt = opt.report + ".txt", png = opt.report + ".png";
		if(!report.write_table(txt.c_str(), title)) return 1;
		if(!report.write_plot(png.c_str(), title, REPORT_FONT)) return 1;
		fputs(report.table(title).c_str(), stdout);
		if(timing_phases) {
			std::string phases = opt.report + "_phases.txt";
			snprintf(title, sizeof title,
					"Phase times at %dx%d (%s, the drawing finished after every phase)",
					opt.width, opt.height, opt.cpu_time ? "processor time of all threads" : "real time");
			if(!phase_times.write_table(phases.c_str(), title)) return 1;
			printf("phases: %s\n", phases.c_str());
		}
		print_usage_figures(startup_msec);
		printf("table: %s\nplot: %s\n", txt.c_str(), png.c_str());
	}
	return 0;
}

}  // namespace

int main(int argc, char **argv)
{
	RenderOptions opt;
	int res = parse_options(argc, argv, &opt);
	if(res) return res < 0 ? 0 : res;

	// Paths on the command line are the caller's; the show runs in its own
	// directory.
	opt.output = absolute(opt.output);
	opt.shot_dir = absolute(opt.shot_dir);
	opt.frames_dir = absolute(opt.frames_dir);
	opt.report = absolute(opt.report);
	opt.script = absolute(opt.script);
	std::string show_dir = opt.show_dir.empty() ? program_dir() : opt.show_dir;
	if(chdir(show_dir.c_str()) == -1) {
		fprintf(stderr, "vendra-render: cannot enter the show directory %s: %s\n",
				show_dir.c_str(), strerror(errno));
		return 1;
	}
	const char *script = opt.script.empty() ? "demoscript" : opt.script.c_str();
	if(strlen(script) > 255) {
		fprintf(stderr, "vendra-render: the script's path is longer than 255 characters: %s\n", script);
		return 1;
	}
	// A failing encoder shows as an error on writing, not as a signal.
	signal(SIGPIPE, SIG_IGN);
	if(!frame_clock_in_effect()) {
		fprintf(stderr, "vendra-render: built without the frame clock; cannot render\n");
		return 1;
	}

	ScriptTimes st;
	if(!scan_script(script, &st)) return 1;
	for(long t : opt.shots) {
		if((unsigned long)t >= st.end_msec) {
			fprintf(stderr, "vendra-render: %.3f s is past the end of the show (%.3f s)\n",
					t / 1000.0, st.end_msec / 1000.0);
			return 1;
		}
	}
	unsigned long range_end = st.end_msec;
	if(opt.to_msec >= 0 && (unsigned long)opt.to_msec < range_end) range_end = opt.to_msec;
	long first = first_frame_at(opt.from_msec, opt.fps);
	long end = first_frame_at(range_end, opt.fps);
	if(opt.shots.empty() && end <= first) {
		fprintf(stderr, "vendra-render: no frame to draw: the show ends at %.3f s\n",
				st.end_msec / 1000.0);
		return 1;
	}
	if(opt.print_range) {
		printf("%ld %lu %ld\n", opt.from_msec, range_end, end - first);
		return 0;
	}
	if(!opt.output.empty() && !can_write_into_dir_of(opt.output)) return 1;
	if(!opt.report.empty() && !can_write_into_dir_of(opt.report)) return 1;
	if(!opt.frames_dir.empty() && !make_dir(opt.frames_dir)) return 1;
	if(!opt.shots.empty() && !make_dir(opt.shot_dir)) return 1;

	if(opt.music_only) {
		// Nothing is drawn: the music of exactly the frames of the range.
		bool ok = open_encoder(opt, first, end) && encoder.close();
		if(!wav_fname.empty()) unlink(wav_fname.c_str());
		wav_fname.clear();
		return ok ? 0 : 1;
	}
	if(opt.cpu_time) frame_timer = cpu_msec;
	if(opt.phases) {
		timing_phases = true;
		dsys::set_phase_probe(time_phase);
	}
	if(!open_window(opt)) return 1;
	if(!load_show(script)) return 1;
	Stepper stepper(st, !opt.output.empty() || !opt.frames_dir.empty() || !opt.shots.empty());
	res = opt.shots.empty() ? render_frames(opt, stepper, first, end) : render_shots(opt, stepper);
	stage = STAGE_DONE;
	return interrupted ? 130 : res;
}
