// The offline renderer run as a viewer would run it, on small frames: the
// same frame at the same time is the same picture on every run, every part
// draws something at a time inside it and nothing is drawn where no part
// runs, a shot shows the fire as the video's frame does, and a short video
// holds H.264 pictures and AAC sound of the right length whose music and
// flashes stay in step; segments rendered apart, on this machine or over
// ssh, join into the single run's frames.
#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include "child_process.h"
#include "image/image.h"
#include "show_copy.h"
#include "test_sshd.h"
#include "x_display_hold.h"

namespace {

// The renderer draws on the launcher's X server, which stays up between
// the runs.
const bool display_held = hold_x_display();

const int shot_w = 160, shot_h = 120;

// A part, a time inside its slot of the test script and how many pixels of
// a 160x120 frame it lights at least then (thin strokes light few).
struct PartSlot {
	const char *name;
	const char *local_time;  // seconds after the part starts
	int min_lit;
};

// Every part of the show; each gets a slot of four seconds in the script,
// in this order.
const PartSlot part_slots[] = {
	{"box", "2", 2000},
	{"plat", "2", 8000},
	{"intro", "3", 100},
	{"tunnel", "2", 4000},
	{"dcurve", "3.5", 100},
	{"cyl", "3", 1000},
	{"greets", "2", 8000},
	{"credits", "2", 300},
};
const int n_parts = sizeof part_slots / sizeof *part_slots;
const int slot_sec = 4;

std::string find_in_path(const char *name)
{
	const char *path = getenv("PATH");
	std::string dirs = path ? path : "/usr/bin:/bin";
	size_t start = 0;
	while(start <= dirs.size()) {
		size_t end = dirs.find(':', start);
		if(end == std::string::npos) end = dirs.size();
		std::string exe = dirs.substr(start, end - start) + "/" + name;
		if(access(exe.c_str(), X_OK) == 0) return exe;
		start = end + 1;
	}
	return name;
}

struct Picture {
	unsigned long w = 0, h = 0;
	std::vector<uint32_t> argb;

	// Pixels brighter than a dim grey on some channel.
	int lit() const
	{
		int n = 0;
		for(uint32_t c : argb) {
			if(((c >> 16) & 0xff) > 40 || ((c >> 8) & 0xff) > 40 || (c & 0xff) > 40) n++;
		}
		return n;
	}
};

Picture load_picture(const std::string &fname)
{
	Picture p;
	uint32_t *pixels = (uint32_t *)load_image(fname.c_str(), &p.w, &p.h);
	if(pixels) {
		p.argb.assign(pixels, pixels + p.w * p.h);
		free_image(pixels);
	}
	return p;
}

int remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
	return remove(path);
}

class RenderTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(display_held);
		char tmpl[] = "/tmp/render_test_XXXXXX";
		ASSERT_TRUE(mkdtemp(tmpl));
		dir = tmpl;
	}

	void TearDown() override
	{
		nftw(dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
	}

	// A script with every part in its slot, then a second of nothing.
	std::string write_script()
	{
		std::string text;
		char line[128];
		for(int i = 0; i < n_parts; i++) {
			snprintf(line, sizeof line, "%ds START_PART %s\n%ds END_PART %s\n",
					i * slot_sec, part_slots[i].name, (i + 1) * slot_sec, part_slots[i].name);
			text += line;
		}
		snprintf(line, sizeof line, "%ds END\n", n_parts * slot_sec + 1);
		text += line;
		std::string fname = dir + "/demoscript";
		FILE *fp = fopen(fname.c_str(), "w");
		fputs(text.c_str(), fp);
		fclose(fp);
		return fname;
	}

	// Runs the renderer on the launcher's display, or on a private X server
	// of its own as where there is no display; its exit status.
	int render(std::vector<std::string> args, bool on_display = true)
	{
		args.insert(args.begin(), "--quiet");
		if(on_display) args.insert(args.begin(), "--on-display");
		std::string out;
		int status = run_program(RENDER_EXE, args, dir, &out, &err);
		return status;
	}

	// Time of a part's shot in the script, in seconds.
	static double shot_time(int i)
	{
		return i * slot_sec + atof(part_slots[i].local_time);
	}

	std::string dir;
	std::string err;  // the renderer's messages, for failures
};

TEST_F(RenderTest, SameFrameAtTheSameTimeIsTheSamePictureOnEveryRun)
{
	std::string script = write_script();
	// Inside the first, the second and the last part.
	const long times[] = {lround(shot_time(0) * 1000.0), lround(shot_time(1) * 1000.0) + 250,
		lround(shot_time(n_parts - 1) * 1000.0)};
	// The second run on the private server the renderer starts where there
	// is no display.
	for(const char *run : {"a", "b"}) {
		std::vector<std::string> args = {"--script", script, "-s", "160x120", "--shot-dir", dir + "/" + run};
		for(long t : times) args.insert(args.end(), {"--shot", std::to_string(t) + "ms"});
		ASSERT_EQ(0, render(args, run[0] == 'a')) << err;
	}
	for(long t : times) {
		char name[32];
		snprintf(name, sizeof name, "/frame_%07ld.png", t);
		Picture a = load_picture(dir + "/a" + name), b = load_picture(dir + "/b" + name);
		ASSERT_EQ((unsigned long)shot_w, a.w) << name;
		ASSERT_EQ((unsigned long)shot_h, a.h) << name;
		EXPECT_GT(a.lit(), 0) << name << " is black, so the comparison shows nothing";
		EXPECT_TRUE(a.argb == b.argb) << name << " differs between two runs";
	}
}

TEST_F(RenderTest, EveryPartIsDrawnAndNothingWhereNoPartRuns)
{
	std::string script = write_script();
	std::vector<std::string> args = {"--script", script, "-s", "160x120", "--shot-dir", dir};
	char t[32];
	for(int i = 0; i < n_parts; i++) {
		snprintf(t, sizeof t, "%g", shot_time(i));
		args.insert(args.end(), {"--shot", t});
	}
	snprintf(t, sizeof t, "%g", n_parts * slot_sec + 0.5);  // after the last part
	args.insert(args.end(), {"--shot", t});
	ASSERT_EQ(0, render(args)) << err;

	for(int i = 0; i <= n_parts; i++) {
		double sec = i < n_parts ? shot_time(i) : n_parts * slot_sec + 0.5;
		snprintf(t, sizeof t, "/frame_%07ld.png", lround(sec * 1000.0));
		Picture p = load_picture(dir + t);
		ASSERT_EQ((unsigned long)shot_w, p.w) << t;
		if(i < n_parts) {
			EXPECT_GE(p.lit(), part_slots[i].min_lit) << part_slots[i].name << " drew (almost) nothing";
		} else {
			EXPECT_EQ(0, p.lit()) << "something was drawn with no part running";
		}
	}
}

// Pixels of a flame's bright core: the sky, ground and stone never get there.
int flame_pixels(const Picture &p)
{
	int n = 0;
	for(uint32_t c : p.argb) {
		if(((c >> 16) & 0xff) > 240 && ((c >> 8) & 0xff) > 160) n++;
	}
	return n;
}

// Particles build up over the seconds before a moment. A shot is the
// frame the video has at its time: a shot drawn straight after a jump
// showed the platform's brazier empty, its flames flung off above it.
TEST_F(RenderTest, AShotShowsTheFireAsTheVideoDoes)
{
	// The camera faces a brazier 10.4 s into the platform part.
	std::string script = dir + "/demoscript";
	FILE *fp = fopen(script.c_str(), "w");
	ASSERT_TRUE(fp);
	fputs("0 START_PART plat\n15s END\n", fp);
	fclose(fp);
	ASSERT_EQ(0, render({"--script", script, "-s", "160x120", "--from", "8.4", "--to", "10.41",
			"--frames", dir + "/video"})) << err;
	ASSERT_EQ(0, render({"--script", script, "-s", "160x120", "--shot", "10.4",
			"--shot-dir", dir + "/shot"})) << err;

	Picture video = load_picture(dir + "/video/frame_000624.png");
	Picture shot = load_picture(dir + "/shot/frame_0010400.png");
	ASSERT_EQ((unsigned long)shot_w, video.w);
	ASSERT_EQ((unsigned long)shot_w, shot.w);
	ASSERT_GT(flame_pixels(video), 20) << "no flame in the video's frame to compare with";
	EXPECT_GT(flame_pixels(shot), flame_pixels(video) / 2);
}

// Pixels of strong colour (a channel far above another): the example's
// rainbow ring has many more than the intro it is laid over.
int colourful_pixels(const Picture &p)
{
	int n = 0;
	for(uint32_t c : p.argb) {
		int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
		if(std::max({r, g, b}) - std::min({r, g, b}) > 120) n++;
	}
	return n;
}

// The README's three steps on a copy of the show: the example shader part
// copied into parts/, two script lines, a shot.
TEST_F(RenderTest, TheShaderPartExampleShowsInACopyOfTheShow)
{
	ShowCopy copy;
	std::string parts = copy.path() + "/parts";
	ASSERT_EQ(0, mkdir(parts.c_str(), 0777));
	std::string example = read_text_file(std::string(TEST_SOURCE_DIR) + "/../examples/parts/pulse.glsl");
	ASSERT_FALSE(example.empty());
	{
		std::ofstream out(parts + "/pulse.glsl");
		out << example;
	}
	std::string script = read_text_file(copy.path() + "/demoscript");
	// Lines run in the file's order: the two go after the intro's start.
	const std::string intro = "0 START_PART intro\n";
	size_t at = script.find(intro);
	ASSERT_NE(at, std::string::npos);
	std::string with = script;
	with.insert(at + intro.size(), "2s START_PART pulse\n12s END_PART pulse\n");
	copy.write_script(with.c_str());
	ASSERT_EQ(0, render({"--show", copy.path(), "-s", "160x120", "--shot", "8", "--shot-dir", dir + "/with"}))
			<< err;
	copy.write_script(script.c_str());
	ASSERT_EQ(0, render({"--show", copy.path(), "-s", "160x120", "--shot", "8", "--shot-dir", dir + "/without"}))
			<< err;

	Picture on = load_picture(dir + "/with/frame_0008000.png");
	Picture off = load_picture(dir + "/without/frame_0008000.png");
	ASSERT_EQ((unsigned long)shot_w, on.w);
	ASSERT_EQ((unsigned long)shot_w, off.w);
	EXPECT_GT(colourful_pixels(on), colourful_pixels(off) + shot_w * shot_h / 50);
	// The ring's middle is dark.
	uint32_t mid = on.argb[(shot_h / 2) * shot_w + shot_w / 2];
	EXPECT_LT(((mid >> 16) & 0xff) + ((mid >> 8) & 0xff) + (mid & 0xff), 120);
}

TEST_F(RenderTest, TimesOutsideTheShowAndBadArgumentsAreRefused)
{
	std::string script = write_script();
	const std::vector<std::vector<std::string>> cases = {
		{"--script", script, "--shot", "99"},   // past the end
		{"--script", script, "-s", "640"},      // no height
		{"--script", script, "-r", "0"},
		{"--script", script, "--shot", "-1"},
		{"--script", script, "--from", "5", "--to", "4"},
		{"--script", dir + "/missing"},
		{"--script", script, "-o", dir + "/no/such/dir/show.mp4"},
		{"--script", script, "--bitrate", "6"},      // bits per second: far too few
		{"--script", script, "--bitrate", "6Mbit"},
		{"--script", script, "--no-video", "--phases"},  // phases belong to a report
	};
	for(const auto &args : cases) {
		EXPECT_NE(0, render(args)) << args.back();
		EXPECT_NE(std::string::npos, err.find("vendra-render: ")) << err;
	}
}

// The report's phase table names each part and effect that drew in a
// stretch, and a row for the whole frame; the parts' time is never more
// than the frame's.
TEST_F(RenderTest, PhaseTableTimesEachPartOfAStretch)
{
	// Box, then box and plat together, then plat with a flash.
	std::string script = dir + "/demoscript";
	FILE *fp = fopen(script.c_str(), "w");
	fputs("0 START_PART box\n1s START_PART plat\n1500 END_PART box\n"
		"1500 FX flash 1700 400\n2s END_PART plat\n2s END\n", fp);
	fclose(fp);
	std::string prefix = dir + "/times";
	ASSERT_EQ(0, render({"--script", script, "-s", "160x120", "--no-video", "--phases",
		"--report", prefix})) << err;

	std::ifstream in(prefix + "_phases.txt");
	ASSERT_TRUE(in.good());
	std::map<std::string, std::map<std::string, double>> median;  // stretch, phase
	std::string line;
	std::getline(in, line);  // title
	std::getline(in, line);  // headings
	while(std::getline(in, line)) {
		std::istringstream row(line);
		std::string stretch, phase;
		int frames;
		double med;
		ASSERT_TRUE(row >> stretch >> phase >> frames >> med) << line;
		median[stretch][phase] = med;
	}
	ASSERT_EQ(3u, median.size());
	EXPECT_TRUE(median["box"].count("box.field") && median["box"].count("box"));
	EXPECT_TRUE(median["box+plat"].count("plat.scene") && median["box+plat"].count("plat"));
	EXPECT_TRUE(median["plat"].count("flash"));
	for(auto &stretch : median) {
		double parts = 0.0;
		for(auto &phase : stretch.second) {
			EXPECT_GE(phase.second, 0.0) << phase.first;
			if(phase.first != "(all)") parts = std::max(parts, phase.second);
		}
		ASSERT_TRUE(stretch.second.count("(all)")) << stretch.first;
		EXPECT_LE(parts, stretch.second["(all)"] + 0.01) << stretch.first;
	}
}

// The music decoded straight from the show's file, mono, from start_sec.
std::vector<float> decode_music(double start_sec, double length_sec, int *rate)
{
	std::vector<float> out;
	OggVorbis_File vf;
	if(ov_fopen(SHOW_DIR "/data/tunesmithy_music.ogg", &vf) != 0) return out;
	vorbis_info *vi = ov_info(&vf, -1);
	*rate = (int)vi->rate;
	int ch = vi->channels;
	ov_pcm_seek(&vf, (ogg_int64_t)llround(start_sec * *rate));
	size_t want = (size_t)llround(length_sec * *rate);
	while(out.size() < want) {
		float **pcm;
		int section;
		long n = ov_read_float(&vf, &pcm, 1024, &section);
		if(n <= 0) break;
		for(long i = 0; i < n && out.size() < want; i++) {
			float s = 0.0f;
			for(int c = 0; c < ch; c++) s += pcm[c][i];
			out.push_back(s / ch);
		}
	}
	ov_clear(&vf);
	return out;
}

// Output of ffmpeg decoding the file to raw data in the given format.
std::string decode_with_ffmpeg(const std::string &fname, const std::vector<std::string> &format)
{
	std::vector<std::string> args = {"-v", "error", "-i", fname};
	args.insert(args.end(), format.begin(), format.end());
	args.push_back("pipe:1");
	std::string out, err;
	run_program(find_in_path("ffmpeg"), args, "/tmp", &out, &err);
	return out;
}

TEST_F(RenderTest, ShortVideoHasPicturesAndMusicInStep)
{
	// A flash over black on the first beat of the drop, at 46.08 s, in a
	// stretch of a second around it at 60 frames per second.
	std::string script2 = dir + "/sync";
	FILE *fp = fopen(script2.c_str(), "w");
	fputs("0 FX flash 46080 100\n47s END\n", fp);
	fclose(fp);
	std::string video = dir + "/short.mp4";
	ASSERT_EQ(0, render({"--script", script2, "-s", "64x48", "-r", "60", "--from", "45.9",
		"--to", "46.4", "-o", video})) << err;

	std::string probe, probe_err;
	ASSERT_EQ(0, run_program(find_in_path("ffprobe"), {"-v", "error", "-show_entries",
		"stream=codec_type,codec_name,duration", "-of", "compact=p=0:nk=1", video},
		dir, &probe, &probe_err)) << probe_err;
	// One line per stream: codec, type, duration.
	EXPECT_NE(std::string::npos, probe.find("h264|video|0.5")) << probe;
	EXPECT_NE(std::string::npos, probe.find("aac|audio|0.5")) << probe;

	// The flash is brightest in the frame nearest its peak: frame 11, at
	// 46.083 s.
	std::string frames = decode_with_ffmpeg(video, {"-f", "rawvideo", "-pix_fmt", "gray"});
	const size_t frame_bytes = 64 * 48;
	ASSERT_EQ(30u, frames.size() / frame_bytes);
	int brightest = -1;
	long best = -1;
	for(size_t f = 0; f < frames.size() / frame_bytes; f++) {
		long sum = 0;
		for(size_t i = 0; i < frame_bytes; i++) sum += (unsigned char)frames[f * frame_bytes + i];
		if(sum > best) {
			best = sum;
			brightest = (int)f;
		}
	}
	EXPECT_EQ(11, brightest);

	// The video's sound is the music from 45.9 s: it matches the music
	// decoded from the show's file best with no shift at all (within a
	// millisecond), not earlier or later.
	int rate = 0;
	std::vector<float> music = decode_music(45.9, 0.5, &rate);
	ASSERT_GT(rate, 0);
	char rate_str[16];
	snprintf(rate_str, sizeof rate_str, "%d", rate);
	std::string raw = decode_with_ffmpeg(video, {"-f", "f32le", "-ac", "1", "-ar", rate_str});
	std::vector<float> sound(raw.size() / 4);
	memcpy(sound.data(), raw.data(), sound.size() * 4);
	ASSERT_GT(sound.size(), music.size() * 9 / 10);

	const int max_lag = rate / 20;  // 50 ms either way
	const size_t from = max_lag, to = std::min(sound.size(), music.size()) - max_lag;
	int best_lag = 0;
	double best_corr = -1e30;
	for(int lag = -max_lag; lag <= max_lag; lag++) {
		double corr = 0.0;
		for(size_t i = from; i < to; i++) corr += (double)sound[i + lag] * music[i];
		if(corr > best_corr) {
			best_corr = corr;
			best_lag = lag;
		}
	}
	EXPECT_LE(abs(best_lag), rate / 1000) << "the sound is off by " << best_lag * 1000.0 / rate << " ms";
}

// 4:2:0 pictures need even sizes: an odd frame is padded by a row and a
// column, an even one is left as it is.
TEST_F(RenderTest, AnOddFrameSizeIsPaddedToEven)
{
	std::string script = write_script();
	for(const char *size : {"63x47", "64x48"}) {
		std::string video = dir + "/size_" + size + ".mp4";
		ASSERT_EQ(0, render({"--script", script, "-s", size, "--to", "0.05", "--mute",
			"-o", video})) << err;
		std::string probe, probe_err;
		ASSERT_EQ(0, run_program(find_in_path("ffprobe"), {"-v", "error", "-show_entries",
			"stream=width,height", "-of", "csv=p=0", video}, dir, &probe, &probe_err)) << probe_err;
		EXPECT_EQ("64,48\n", probe) << size;
	}
}

// Mean luma of each frame of a 64x48 video.
std::vector<double> frame_means(const std::string &video)
{
	std::string frames = decode_with_ffmpeg(video, {"-f", "rawvideo", "-pix_fmt", "gray"});
	const size_t frame_bytes = 64 * 48;
	std::vector<double> means;
	for(size_t f = 0; f + frame_bytes <= frames.size(); f += frame_bytes) {
		double sum = 0;
		for(size_t i = 0; i < frame_bytes; i++) sum += (unsigned char)frames[f + i];
		means.push_back(sum / frame_bytes);
	}
	return means;
}

// A video rendered as segments by two workers at once and joined has the
// frames of a single run, at the same show times, and its sound.
TEST_F(RenderTest, SegmentsRenderedApartJoinIntoTheSingleRun)
{
	std::string script = dir + "/flashes";
	FILE *fp = fopen(script.c_str(), "w");
	// Flashes on either side of segment boundaries (1.3 s apart from 44 s).
	fputs("0 FX flash 44900 100\n0 FX flash 46550 100\n47s END\n", fp);
	fclose(fp);
	const std::vector<std::string> opts = {"--on-display", "--script", script, "-s", "64x48", "-r", "60",
		"--from", "44", "--to", "47"};
	std::vector<std::string> single_args = opts;
	single_args.insert(single_args.end(), {"-o", dir + "/single.mp4"});
	ASSERT_EQ(0, render(single_args, false)) << err;

	std::vector<std::string> args = {"RENDER=" RENDER_EXE, "SSHLOGIN=2/:", "SEGMENT_SECONDS=1.3",
		"bash", std::string(TEST_SOURCE_DIR) + "/../scripts/render_segments.sh", dir + "/joined.mp4"};
	args.insert(args.end(), opts.begin(), opts.end());
	std::string out, script_err;
	ASSERT_EQ(0, run_program("/usr/bin/env", args, dir, &out, &script_err)) << out << script_err;
	EXPECT_NE(out.find("in 3 segments"), std::string::npos) << out;

	std::string probe[2];
	for(int i = 0; i < 2; i++) {
		std::string probe_err;
		ASSERT_EQ(0, run_program(find_in_path("ffprobe"), {"-v", "error", "-count_frames", "-show_entries",
			"stream=codec_type,duration,nb_read_frames", "-of", "compact=p=0:nk=1",
			dir + (i ? "/joined.mp4" : "/single.mp4")}, dir, &probe[i], &probe_err)) << probe_err;
	}
	EXPECT_EQ(probe[0], probe[1]) << "single run:\n" << probe[0] << "joined:\n" << probe[1];
	EXPECT_NE(probe[1].find("video|3.000000|180"), std::string::npos) << probe[1];

	// Frame by frame the same picture: the flashes land on the same frames.
	std::vector<double> a = frame_means(dir + "/single.mp4"), b = frame_means(dir + "/joined.mp4");
	ASSERT_EQ(a.size(), 180u);
	ASSERT_EQ(b.size(), a.size());
	for(size_t f = 0; f < a.size(); f++) EXPECT_NEAR(a[f], b[f], 2.0) << "frame " << f;
	EXPECT_GT(*std::max_element(b.begin(), b.end()), 100.0) << "the flashes are there";
}

// Segments rendered over ssh (to this machine itself, through an sshd of
// the test's own) and here join into the single run's frames, and the
// remote jobs leave nothing in the folder they worked in.
TEST_F(RenderTest, SegmentsRenderedOverSshLeaveNothingBehindThere)
{
	std::string ssh_dir = dir + "/sshd", remote = dir + "/remote";
	ASSERT_EQ(mkdir(ssh_dir.c_str(), 0700), 0);
	ASSERT_EQ(mkdir(remote.c_str(), 0755), 0);
	TestSshd sshd(ssh_dir);
	if(sshd.missing()) GTEST_SKIP() << "no render over ssh: " << sshd.why_not();
	ASSERT_TRUE(sshd.running()) << sshd.why_not();

	std::string script = dir + "/flash";
	FILE *fp = fopen(script.c_str(), "w");
	fputs("0 FX flash 44500 100\n46s END\n", fp);
	fclose(fp);
	// Each job, like the single run, on a private X server: ssh passes no
	// display on.
	const std::vector<std::string> opts = {"--script", script, "-s", "64x48", "-r", "30", "-m",
		"--from", "44", "--to", "46"};
	std::vector<std::string> single_args = opts;
	single_args.insert(single_args.end(), {"-o", dir + "/single.mp4"});
	ASSERT_EQ(0, render(single_args, false)) << err;

	std::vector<std::string> args = {"RENDER=" RENDER_EXE, "SSHLOGIN=1/" + sshd.login() + ",1/:",
		"SEGMENT_SECONDS=0.7", "REMOTE_DIR=" + remote, "bash",
		std::string(TEST_SOURCE_DIR) + "/../scripts/render_segments.sh", dir + "/joined.mp4"};
	args.insert(args.end(), opts.begin(), opts.end());
	std::string out, script_err;
	ASSERT_EQ(0, run_program("/usr/bin/env", args, dir, &out, &script_err)) << out << script_err;
	EXPECT_NE(out.find("in 3 segments"), std::string::npos) << out;
	EXPECT_NE((out + script_err).find(remote + "/vendra-segments-"), std::string::npos)
			<< "no segment was made over ssh:\n" << out << script_err;

	std::vector<double> a = frame_means(dir + "/single.mp4"), b = frame_means(dir + "/joined.mp4");
	ASSERT_EQ(a.size(), 60u);
	ASSERT_EQ(b.size(), a.size());
	for(size_t f = 0; f < a.size(); f++) EXPECT_NEAR(a[f], b[f], 2.0) << "frame " << f;
	EXPECT_GT(*std::max_element(b.begin(), b.end()), 100.0) << "the flash is there";

	// The remote folder is as it was: empty (or gone with the run's folder).
	std::vector<std::string> left;
	if(DIR *d = opendir(remote.c_str())) {
		while(struct dirent *e = readdir(d)) {
			if(strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) left.push_back(e->d_name);
		}
		closedir(d);
	}
	EXPECT_TRUE(left.empty()) << left.size() << " entries left, the first " << left[0];
	EXPECT_NE(access((dir + "/joined.mp4.segments").c_str(), F_OK), 0) << "the segments stay here";
}

}  // namespace
