// The streamer plays through SDL's disk audio driver, which writes every
// buffer the callback fills into a file, so the test sees exactly the PCM
// that reached the device. The main-thread side is driven by polling
// sdlvf_check until the music has ended; nothing depends on timing.
#include <gtest/gtest.h>

#include <math.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include <SDL/SDL.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include "log_capture.h"
#include "scratch_path.h"
#include "sdlvf.h"
#include "vorbis_writer.h"

namespace {

typedef std::vector<unsigned char> Bytes;

const int device_samples = 2048;  // the streamer's buffer size in sample frames

std::string test_path(const std::string &name)
{
	return scratch_path("sdlvf", name);
}

Bytes read_file(const std::string &fname)
{
	Bytes data;
	FILE *fp = fopen(fname.c_str(), "rb");
	if(!fp) return data;
	unsigned char chunk[65536];
	size_t n;
	while((n = fread(chunk, 1, sizeof chunk, fp)) > 0) {
		data.insert(data.end(), chunk, chunk + n);
	}
	fclose(fp);
	return data;
}

long file_size(const std::string &fname)
{
	struct stat st;
	return stat(fname.c_str(), &st) == 0 ? (long)st.st_size : 0;
}

// Appends one complete logical stream (a cosine, so the first sample is loud)
// to the file: a chained file is simply two of them in a row.
bool append_stream(FILE *fp, int rate, int channels, double seconds, int serial, double freq)
{
	return append_vorbis_stream(fp, rate, channels, (long)(seconds * rate), serial, 0.3f,
			[&](int c, long i) { return (float)(0.5 * cos(2.0 * M_PI * freq * (c + 1) * i / rate)); });
}

struct StreamFormat {
	int rate;
	int channels;
	double seconds;
};

bool write_ogg(const std::string &fname, const std::vector<StreamFormat> &streams)
{
	FILE *fp = fopen(fname.c_str(), "wb");
	if(!fp) return false;
	bool ok = true;
	for(size_t i = 0; i < streams.size() && ok; i++) {
		ok = append_stream(fp, streams[i].rate, streams[i].channels,
				streams[i].seconds, 1000 + (int)i, 440.0 + 110.0 * i);
	}
	fclose(fp);
	return ok;
}

// What libvorbisfile decodes from the file, one PCM block per logical stream,
// in the format the streamer asks for. Every stream must come out whole.
std::vector<Bytes> decode_links(const std::string &fname)
{
	std::vector<Bytes> links;
	OggVorbis_File vf;
	if(ov_fopen(fname.c_str(), &vf) != 0) return links;
	links.resize(ov_streams(&vf));
	// A fresh chained file may be positioned past a short first stream.
	ov_pcm_seek(&vf, 0);
	char buf[4096];
	int link;
	long n;
	while((n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &link)) != 0) {
		if(n < 0) continue;
		links[link].insert(links[link].end(), buf, buf + n);
	}
	for(size_t i = 0; i < links.size(); i++) {
		long expected = (long)ov_pcm_total(&vf, (int)i) * ov_info(&vf, (int)i)->channels * 2;
		EXPECT_EQ((long)links[i].size(), expected) << "stream " << i << " of " << fname;
	}
	ov_clear(&vf);
	return links;
}

bool all_zero(const Bytes &data, size_t from, size_t to)
{
	for(size_t i = from; i < to; i++) {
		if(data[i]) return false;
	}
	return true;
}

// The device output must be whole silent buffers (written while the device
// was paused), then exactly the expected PCM, then nothing but silence.
testing::AssertionResult played_exactly(const Bytes &out, const Bytes &pcm, int channels)
{
	size_t block = (size_t)device_samples * channels * 2;
	if(pcm.empty() || all_zero(pcm, 0, pcm.size() < block ? pcm.size() : block)) {
		return testing::AssertionFailure() << "reference PCM starts with a silent buffer";
	}
	size_t start = 0;
	while(start + block <= out.size() && all_zero(out, start, start + block)) {
		start += block;
	}
	if(out.size() < start + pcm.size()) {
		return testing::AssertionFailure() << "device got " << out.size() - start
				<< " bytes after " << start << " bytes of silence, expected "
				<< pcm.size();
	}
	for(size_t i = 0; i < pcm.size(); i++) {
		if(out[start + i] != pcm[i]) {
			return testing::AssertionFailure() << "PCM differs at byte " << i
					<< " of " << pcm.size();
		}
	}
	if(!all_zero(out, start + pcm.size(), out.size())) {
		return testing::AssertionFailure() << "non-silent bytes after the music";
	}
	return testing::AssertionSuccess();
}

class SdlvfTest : public testing::Test {
protected:
	void SetUp() override
	{
		std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
		ogg_fname = test_path(name + ".ogg");
		dev_fname[0] = test_path(name + "_dev0.raw");
		dev_fname[1] = test_path(name + "_dev1.raw");
		for(const std::string &f : dev_fname) remove(f.c_str());

		setenv("SDL_AUDIODRIVER", "disk", 1);
		setenv("SDL_DISKAUDIOFILE", dev_fname[0].c_str(), 1);
		// The driver sleeps this many milliseconds per buffer instead of
		// pacing in real time; one keeps it from flooding the disk with
		// silence while the main thread is not polling.
		setenv("SDL_DISKAUDIODELAY", "1", 1);
		ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
	}

	void TearDown() override
	{
		sdlvf_done();
		SDL_Quit();
		remove(ogg_fname.c_str());
		for(const std::string &f : dev_fname) remove(f.c_str());
	}

	// Services the stream as the frame loop does, until the music ends or a
	// check fails; returns the last result.
	int play_through()
	{
		// A broken hand-over would leave the device writing silence forever;
		// the output size, not the clock, decides when to give up.
		const long max_output = 64L << 20;
		int res;
		while((res = sdlvf_check()) == SDLVF_PLAYING) {
			if(file_size(dev_fname[0]) + file_size(dev_fname[1]) > max_output) {
				ADD_FAILURE() << "the music never ended";
				break;
			}
			sched_yield();
		}
		return res;
	}

	std::string ogg_fname;
	std::string dev_fname[2];
};

TEST_F(SdlvfTest, PlaysWhatTheDecoderDecodes)
{
	ASSERT_TRUE(write_ogg(ogg_fname, {{44100, 2, 1.0}}));
	std::vector<Bytes> links = decode_links(ogg_fname);
	ASSERT_EQ(links.size(), 1u);

	ASSERT_EQ(sdlvf_init(ogg_fname.c_str()), SDLVF_PLAYING);
	EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
	setenv("SDL_DISKAUDIOFILE", dev_fname[1].c_str(), 1);
	EXPECT_EQ(play_through(), SDLVF_STOPPED);
	// The end stays published; the device stays open and silent.
	EXPECT_EQ(sdlvf_check(), SDLVF_STOPPED);
	EXPECT_EQ(sdlvf_check(), SDLVF_STOPPED);
	sdlvf_done();

	EXPECT_TRUE(played_exactly(read_file(dev_fname[0]), links[0], 2));
	EXPECT_EQ(file_size(dev_fname[1]), 0) << "the device was reopened";
}

TEST_F(SdlvfTest, ChainedStreamReopensTheDeviceWithoutLosingSamples)
{
	ASSERT_TRUE(write_ogg(ogg_fname, {{44100, 2, 1.0}, {22050, 1, 0.8}}));
	std::vector<Bytes> links = decode_links(ogg_fname);
	ASSERT_EQ(links.size(), 2u);

	ASSERT_EQ(sdlvf_init(ogg_fname.c_str()), SDLVF_PLAYING);
	// The first device has its file open; a reopened one writes elsewhere.
	setenv("SDL_DISKAUDIOFILE", dev_fname[1].c_str(), 1);
	EXPECT_EQ(play_through(), SDLVF_STOPPED);
	sdlvf_done();

	// Everything of the first stream went to the first device and
	// everything of the second, from its first sample, to the second.
	EXPECT_TRUE(played_exactly(read_file(dev_fname[0]), links[0], 2));
	EXPECT_TRUE(played_exactly(read_file(dev_fname[1]), links[1], 1));
}

TEST_F(SdlvfTest, PlaysAgainAfterDone)
{
	// The callback's state from one playback must not leak into the next: a
	// chained file leaves it at the second stream.
	ASSERT_TRUE(write_ogg(ogg_fname, {{22050, 1, 0.5}, {44100, 1, 0.5}}));
	ASSERT_EQ(sdlvf_init(ogg_fname.c_str()), SDLVF_PLAYING);
	setenv("SDL_DISKAUDIOFILE", dev_fname[1].c_str(), 1);
	EXPECT_EQ(play_through(), SDLVF_STOPPED);
	sdlvf_done();

	std::string single = test_path("single.ogg");
	ASSERT_TRUE(write_ogg(single, {{22050, 1, 0.5}}));
	std::vector<Bytes> links = decode_links(single);
	ASSERT_EQ(links.size(), 1u);
	setenv("SDL_DISKAUDIOFILE", dev_fname[0].c_str(), 1);
	remove(dev_fname[1].c_str());
	ASSERT_EQ(sdlvf_init(single.c_str()), SDLVF_PLAYING);
	setenv("SDL_DISKAUDIOFILE", dev_fname[1].c_str(), 1);
	EXPECT_EQ(play_through(), SDLVF_STOPPED);
	sdlvf_done();
	remove(single.c_str());

	EXPECT_TRUE(played_exactly(read_file(dev_fname[0]), links[0], 1));
	EXPECT_EQ(file_size(dev_fname[1]), 0) << "the device was reopened";
}

TEST_F(SdlvfTest, UnplayableFilesOpenNoDevice)
{
	std::string text = test_path("text.ogg");
	FILE *fp = fopen(text.c_str(), "w");
	ASSERT_TRUE(fp);
	fputs("this is a text file, not an Ogg Vorbis stream\n", fp);
	fclose(fp);
	std::string empty = test_path("empty.ogg");
	fp = fopen(empty.c_str(), "w");
	ASSERT_TRUE(fp);
	fclose(fp);

	struct {
		std::string fname;
		int code;
	} cases[] = {
		{test_path("no_such_file.ogg"), SDLVF_FILE_ERROR},
		{text, SDLVF_BITSTREAM_ERROR},
		{empty, SDLVF_BITSTREAM_ERROR},
	};
	for(const auto &c : cases) {
		LogCapture cap;
		EXPECT_EQ(sdlvf_init(c.fname.c_str()), c.code) << c.fname;
		EXPECT_TRUE(cap.contains(c.fname)) << cap.joined();
		EXPECT_TRUE(cap.contains(sdlvf_strerror(c.code))) << cap.joined();
		EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_STOPPED) << c.fname;
		EXPECT_EQ(sdlvf_check(), SDLVF_STOPPED) << "nothing to play";
	}
	remove(text.c_str());
	remove(empty.c_str());

	EXPECT_STREQ(sdlvf_strerror(2), "could not open input file for reading");
	EXPECT_STREQ(sdlvf_strerror(3), "input file does not appear to be an valid bitstream");
	EXPECT_STREQ(sdlvf_strerror(6), "unknown audio error");
	EXPECT_EQ(sdlvf_seek(0.0), OV_EINVAL);
}

}  // namespace
