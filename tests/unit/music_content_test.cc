// Checks the generated soundtrack in the show directory as a player and a
// demo script would meet it: format, length, headroom, loudness, no drop-
// outs, and a cue file whose sections fit the track.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <vorbis/vorbisfile.h>

#ifndef MUSIC_CUES_FILE
// Used only when the build does not define MUSIC_CUES_FILE; a path given by the build takes its
// place.
#define MUSIC_CUES_FILE TEST_BINARY_DIR "/../music_cues.txt"
#endif

namespace {

const char *const music_path = SHOW_DIR "/data/tunesmithy_music.ogg";
// Inclusive bounds on the decoded length in seconds.
const double min_seconds = 165.0, max_seconds = 210.0;
// Checked as 20 * log10(peak); for example a peak of 0.89 gives about -1.01 dBFS and passes.
const double peak_limit_db = -1.0;
// Anything quieter than this (-80 dBFS) counts as silence.
const float silence = 1e-4f;

// A non-empty error means decoding failed or stopped early, so each test asserts it is empty
// before reading samples.
struct Track {
	long rate = 0;
	int channels = 0;
	std::vector<float> l, r;
	std::string error;

	// Frames divided by rate, e.g. 8,820,000 frames at 44100 Hz is 200 s; a zero rate from a
	// failed open gives 0 rather than a division by zero.
	double seconds() const { return rate ? (double)l.size() / rate : 0.0; }
	// No bounds check: i must be below l.size(), and r is always filled to the same length as l.
	float level(size_t i) const { return fmaxf(fabsf(l[i]), fabsf(r[i])); }
};

// Reads float blocks of up to 4096 frames until ov_read_float returns 0 at the end of the stream.
// A negative return records an error but keeps the frames already read. ov_clear runs on every
// path after a successful open.
Track decode(const char *path)
{
	Track t;
	OggVorbis_File vf;
	if(ov_fopen(path, &vf) != 0) {
		t.error = std::string(path) + ": cannot be opened as Ogg Vorbis (build the target \"music\")";
		return t;
	}
	vorbis_info *vi = ov_info(&vf, -1);
	if(!vi) {
		t.error = std::string(path) + ": no stream information";
		ov_clear(&vf);
		return t;
	}
	t.rate = vi->rate;
	t.channels = vi->channels;
	for(;;) {
		float **pcm;
		int section;
		long n = ov_read_float(&vf, &pcm, 4096, &section);
		if(n == 0) break;
		if(n < 0) {
			t.error = std::string(path) + ": decoding error";
			break;
		}
		t.l.insert(t.l.end(), pcm[0], pcm[0] + n);
		// A mono stream has no channel 1, so channel 0 is copied into r as well.
		t.r.insert(t.r.end(), pcm[vi->channels > 1 ? 1 : 0], pcm[vi->channels > 1 ? 1 : 0] + n);
	}
	ov_clear(&vf);
	return t;
}

// Decoded once, shared by every test.
const Track &track()
{
	// A function-local static decodes on the first call only; a failure is cached too, so every
	// test reports the same error.
	static Track t = decode(music_path);
	return t;
}

struct Section {
	long start_ms;
	std::string name;
};

struct Cues {
	double tempo_bpm = 0.0;
	// The -1 defaults stay in place when a key is absent, which the later checks on first_beat_ms
	// and length_ms then reject.
	double first_beat_ms = -1.0;
	long length_ms = -1;
	std::vector<Section> sections;
};

// Reads "key value" lines; '#' starts a comment. Returns false on a line it
// cannot read, with the reason in `error`.
bool read_cues(const char *path, Cues *cues, std::string *error)
{
	std::ifstream in(path);
	if(!in) {
		*error = std::string(path) + ": cannot open";
		return false;
	}
	std::string line;
	// num counts blank and comment lines too, so error messages give the real line number in the
	// file.
	for(int num = 1; std::getline(in, line); num++) {
		// With no '#', find returns npos and substr keeps the whole line.
		line = line.substr(0, line.find('#'));
		std::istringstream ss(line);
		std::string key;
		// Lines with no key are skipped; unknown keys leave ok true and are ignored.
		if(!(ss >> key)) continue;
		bool ok = true;
		if(key == "tempo_bpm") {
			ok = (bool)(ss >> cues->tempo_bpm);
		} else if(key == "first_beat_ms") {
			ok = (bool)(ss >> cues->first_beat_ms);
		} else if(key == "length_ms") {
			ok = (bool)(ss >> cues->length_ms);
		} else if(key == "section") {
			Section s;
			// The section is pushed even if the read fails, but read_cues then returns false.
			ok = (bool)(ss >> s.start_ms >> s.name);
			cues->sections.push_back(s);
		}
		if(!ok) {
			*error = std::string(path) + ":" + std::to_string(num) + ": cannot read \"" + line + "\"";
			return false;
		}
	}
	return true;
}

// RMS level in dBFS of frames [from, to).
double rms_db(const Track &t, size_t from, size_t to)
{
	double sum = 0.0;
	for(size_t i = from; i < to; i++) sum += (double)t.l[i] * t.l[i] + (double)t.r[i] * t.r[i];
	// Mean square over both channels, hence 2 * (to - from) samples; the 1e-30 keeps log10 finite
	// on an all-zero span (-300 dB). A constant 1.0 gives 0 dB. The caller must ensure to > from.
	return 10.0 * log10(sum / (2.0 * (to - from)) + 1e-30);
}

// The full path of a program found on PATH, or an empty string.
std::string find_program(const char *name)
{
	const char *path = getenv("PATH");
	std::istringstream dirs(path ? path : "");
	std::string dir;
	// An empty PATH entry is taken as the current directory; the first executable match wins.
	while(std::getline(dirs, dir, ':')) {
		std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
		if(access(candidate.c_str(), X_OK) == 0) return candidate;
	}
	return "";
}

TEST(MusicContent, StereoAt44100WithAThreeMinuteLength)
{
	const Track &t = track();
	ASSERT_TRUE(t.error.empty()) << t.error;
	EXPECT_EQ(t.rate, 44100);
	EXPECT_EQ(t.channels, 2);
	EXPECT_GE(t.seconds(), min_seconds);
	EXPECT_LE(t.seconds(), max_seconds);
}

TEST(MusicContent, SamplePeakLeavesOneDbOfHeadroom)
{
	const Track &t = track();
	ASSERT_TRUE(t.error.empty()) << t.error;
	float peak = 0.0f;
	for(size_t i = 0; i < t.l.size(); i++) peak = fmaxf(peak, t.level(i));
	EXPECT_LE(20.0 * log10(peak), peak_limit_db);
	// And it is not near silent either: mastering did happen.
	EXPECT_GT(20.0 * log10(peak), -6.0);
}

TEST(MusicContent, NoDropoutsFromStartToEnd)
{
	const Track &t = track();
	ASSERT_TRUE(t.error.empty()) << t.error;
	ASSERT_FALSE(t.l.empty());
	// The backward scan cannot run past zero, because the assertion below guarantees a non-silent
	// frame at first.
	size_t first = 0, last = t.l.size() - 1;
	while(first < t.l.size() && t.level(first) < silence) first++;
	ASSERT_LT(first, t.l.size()) << "the whole track is silent";
	while(t.level(last) < silence) last--;
	EXPECT_LT((double)first / t.rate, 0.1) << "the music should start with the track";
	EXPECT_LT((double)(t.l.size() - 1 - last) / t.rate, 1.0) << "silence padded onto the end";

	size_t run = 0, longest = 0, longest_at = 0;
	for(size_t i = first; i <= last; i++) {
		// run counts consecutive silent frames ending at i, and longest_at is where the longest
		// run began; at 44100 Hz a run of 22050 frames (0.5 s) fails.
		run = t.level(i) < silence ? run + 1 : 0;
		if(run > longest) {
			longest = run;
			longest_at = i + 1 - run;
		}
	}
	EXPECT_LT((double)longest / t.rate, 0.5) << "silence at " << (double)longest_at / t.rate << " s";
}

TEST(MusicContent, IntegratedLoudnessByEbur128)
{
	ASSERT_TRUE(track().error.empty()) << track().error;
	std::string ffmpeg = find_program("ffmpeg");
	if(ffmpeg.empty()) GTEST_SKIP() << "ffmpeg is not installed";

	// The ebur128 report goes to stderr, so 2>&1 routes it into the pipe.
	std::string cmd = "'" + ffmpeg + "' -nostats -hide_banner -i '" + music_path + "' -af ebur128 -f null - 2>&1";
	FILE *p = popen(cmd.c_str(), "r");
	ASSERT_NE(p, nullptr);
	std::string out;
	char buf[4096];
	size_t n;
	while((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
	ASSERT_EQ(pclose(p), 0) << out;

	size_t summary = out.find("Summary:");
	ASSERT_NE(summary, std::string::npos) << out;
	// The search starts after "Summary:" so the running per-frame values printed earlier are not
	// picked up; if end equals the start, no number was parsed.
	size_t i = out.find("I:", summary);
	ASSERT_NE(i, std::string::npos) << out;
	char *end;
	double lufs = strtod(out.c_str() + i + 2, &end);
	ASSERT_NE(end, out.c_str() + i + 2) << out.substr(summary);
	EXPECT_GE(lufs, -16.0);
	EXPECT_LE(lufs, -12.0);
}

TEST(MusicContent, CueSectionsFitTheTrackAndTheBeat)
{
	const Track &t = track();
	ASSERT_TRUE(t.error.empty()) << t.error;
	Cues cues;
	std::string error;
	ASSERT_TRUE(read_cues(MUSIC_CUES_FILE, &cues, &error)) << error;

	ASSERT_GT(cues.tempo_bpm, 60.0);
	ASSERT_LT(cues.tempo_bpm, 200.0);
	ASSERT_GE(cues.first_beat_ms, 0.0);
	double track_ms = t.seconds() * 1000.0;
	EXPECT_NEAR(cues.length_ms, track_ms, 1.0);

	// An intro and several changes, in order, each on a beat.
	ASSERT_GE(cues.sections.size(), 4u);
	// For example, 120 bpm gives 500 ms per beat.
	double beat_ms = 60000.0 / cues.tempo_bpm;
	std::set<std::string> names;
	for(size_t i = 0; i < cues.sections.size(); i++) {
		const Section &s = cues.sections[i];
		SCOPED_TRACE(s.name);
		EXPECT_TRUE(names.insert(s.name).second) << "section named twice";
		EXPECT_GE(s.start_ms, 0);
		EXPECT_LT(s.start_ms, track_ms);
		if(i > 0) {
			EXPECT_GT(s.start_ms, cues.sections[i - 1].start_ms);
		}
		double beats = (s.start_ms - cues.first_beat_ms) / beat_ms;
		// The tolerance of 1 / beat_ms beats equals 1 ms; at 120 bpm with the first beat at 0, a
		// start of 2000.5 ms is 4.001 beats and passes.
		EXPECT_NEAR(beats, floor(beats + 0.5), 1.0 / beat_ms) << "off the beat grid";
	}
	EXPECT_LE(cues.sections[0].start_ms, 1000) << "the first section should start the track";

	// The cues mark real changes: the sections differ clearly in level.
	double loudest = -1e9, quietest = 1e9;
	for(size_t i = 0; i < cues.sections.size(); i++) {
		// The last section runs to the end of the track; to is clamped and empty spans are
		// skipped, so rms_db never divides by zero.
		size_t from = (size_t)(cues.sections[i].start_ms * t.rate / 1000);
		size_t to = i + 1 < cues.sections.size() ? (size_t)(cues.sections[i + 1].start_ms * t.rate / 1000)
				: t.l.size();
		if(to > t.l.size()) to = t.l.size();
		if(from >= to) continue;
		double db = rms_db(t, from, to);
		loudest = fmax(loudest, db);
		quietest = fmin(quietest, db);
	}
	EXPECT_GE(loudest - quietest, 3.0);
}

}  // namespace
