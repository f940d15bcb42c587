// The music's spectrum for shader parts: a tone shows as a peak in its own
// bin at the times it sounds and nowhere else, and the values at a time do
// not depend on how the reader got there (frame after frame in the window,
// or straight to it in the offline renderer).
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <complex>
#include <string>

#include "common/fft.h"
#include "music_spectrum.h"
#include "vorbis_writer.h"

namespace {

const int rate = 44100;
const int tone_bin = 64;
const double tone_hz = (double)rate * tone_bin / spectrum_window;

// Stereo: a second of silence, then a pure tone at tone_hz for two seconds.
bool write_tone(const std::string &fname)
{
	FILE *fp = fopen(fname.c_str(), "wb");
	if(!fp) return false;
	bool ok = append_vorbis_stream(fp, rate, 2, 3 * rate, 1, 0.5f, [](int, long s) {
		return s < rate ? 0.0f : (float)(0.5 * sin(2.0 * M_PI * tone_hz * s / rate));
	});
	fclose(fp);
	return ok;
}

class MusicSpectrumTest : public testing::Test {
protected:
	static void SetUpTestSuite()
	{
		path = "/tmp/music_spectrum_test_" + std::to_string(getpid()) + ".ogg";
		ASSERT_TRUE(write_tone(path));
	}
	static void TearDownTestSuite() { unlink(path.c_str()); }
	static std::string path;
};
std::string MusicSpectrumTest::path;

int peak_bin(const float *row)
{
	return (int)(std::max_element(row, row + spectrum_width) - row);
}

TEST(RealFft, MatchesTheTransformByItsDefinition)
{
	const int n = 64;
	float in[n];
	for(int i = 0; i < n; i++) in[i] = (float)sin(i * 0.7) + 0.25f * (float)((i * 37) % 11) - 1.0f;
	RealFft fft(n);
	std::complex<float> out[n / 2 + 1];
	fft.transform(in, out);
	for(int k = 0; k <= n / 2; k++) {
		std::complex<double> want = 0;
		for(int i = 0; i < n; i++) want += (double)in[i] * std::polar(1.0, -2 * M_PI * k * i / n);
		EXPECT_NEAR(out[k].real(), want.real(), 1e-3) << k;
		EXPECT_NEAR(out[k].imag(), want.imag(), 1e-3) << k;
	}
}

TEST_F(MusicSpectrumTest, AToneGivesItsPeakInItsBinWhileItSounds)
{
	MusicSpectrum s;
	ASSERT_TRUE(s.open(path));
	float v[2 * spectrum_width];

	s.at(500.0, v);
	EXPECT_LT(*std::max_element(v, v + spectrum_width), 0.1f) << "silence";

	s.at(2000.0, v);
	EXPECT_EQ(peak_bin(v), tone_bin);
	// -6 dB of a full-scale sine on a 90 dB scale, with a little for the
	// encoder.
	EXPECT_NEAR(v[tone_bin], 1.0f - 6.0f / 90.0f, 0.03f);
	EXPECT_LT(v[tone_bin + 8], 0.5f);
	EXPECT_EQ(peak_bin(v + spectrum_width), tone_bin) << "smoothed row";

	// The smoothed row lags: just after the tone starts it is lower.
	s.at(1000.0 + 1000.0 * spectrum_window / rate, v);
	EXPECT_GT(v[tone_bin], 0.7f);
	EXPECT_LT(v[spectrum_width + tone_bin], v[tone_bin]);
}

TEST_F(MusicSpectrumTest, ValuesAtATimeDoNotDependOnTheWayThere)
{
	MusicSpectrum played, jumped;
	ASSERT_TRUE(played.open(path));
	ASSERT_TRUE(jumped.open(path));
	float a[2 * spectrum_width], b[2 * spectrum_width];
	// Frames at 60 a second up to 1.5 s, against one jump there.
	for(int f = 0; f <= 90; f++) played.at(f * 1000.0 / 60.0, a);
	jumped.at(1500.0, b);
	for(int k = 0; k < 2 * spectrum_width; k++) ASSERT_NEAR(a[k], b[k], 1e-5f) << k;
	// And back again.
	jumped.at(2500.0, b);
	jumped.at(1500.0, b);
	for(int k = 0; k < 2 * spectrum_width; k++) ASSERT_NEAR(a[k], b[k], 1e-5f) << k;
}

TEST(MusicSpectrum, WithoutMusicEverythingIsZero)
{
	MusicSpectrum s;
	EXPECT_FALSE(s.open("/nonexistent/music.ogg"));
	float v[2 * spectrum_width];
	s.at(1000.0, v);
	EXPECT_EQ(*std::max_element(v, v + 2 * spectrum_width), 0.0f);
}

}  // namespace
