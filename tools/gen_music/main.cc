// gen_music: synthesizes the show's soundtrack into an Ogg Vorbis file and
// writes its cue file.
//
//   gen_music OUTPUT.ogg CUES.txt
//
// The song is composed, arranged and mixed by this program; it is mastered
// to a loudness target and encoded, then decoded again to check the peak
// that the encoder actually produced. Both files are written under
// temporary names and renamed when complete, so a failed run leaves no
// half-written output for the build to mistake for a finished one.
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include "arrange.h"
#include "audio.h"
#include "cues.h"
#include "loudness.h"
#include "master.h"
#include "mix.h"
#include "score.h"
#include "vorbis_io.h"

namespace {

const double target_lufs = -14.0;
const double peak_limit_db = -1.0;  // what the decoded file must respect
const double peak_margin_db = 0.1;
const float vorbis_quality = 0.45f;
const char *const title = "vendra soundtrack";

// The song, mixed but not yet mastered.
StereoBuffer compose()
{
	Buses buses(song_frames());
	arrange_song(buses);
	return mix_song(buses);
}

// Prints mean and loudest momentary loudness of each section (the mean
// taken over the blocks' powers, as loudness adds up).
void report_sections(const StereoBuffer &pcm)
{
	for(int s = 0; s < section_count; s++) {
		size_t from = frame_at(sections[s].bar, 0);
		size_t to = s + 1 < section_count ? frame_at(sections[s + 1].bar, 0) : pcm.frames();
		double sum = 0.0, loudest = -HUGE_VAL;
		std::vector<double> blocks = momentary_loudness(pcm, from, to);
		for(double lufs : blocks) {
			sum += pow(10.0, (lufs + 0.691) / 10.0);
			loudest = lufs > loudest ? lufs : loudest;
		}
		double mean = blocks.empty() || sum <= 0.0 ? -HUGE_VAL : -0.691 + 10.0 * log10(sum / blocks.size());
		printf("  %-10s %7.3f s  bar %2d   momentary mean %6.1f LUFS, max %6.1f LUFS\n", sections[s].name,
				(double)from / sample_rate, sections[s].bar, mean, loudest);
	}
}

bool rename_into_place(const std::string &from, const char *to)
{
	if(rename(from.c_str(), to) != 0) {
		perror(to);
		remove(from.c_str());
		return false;
	}
	return true;
}

}  // namespace

int main(int argc, char **argv)
{
	if(argc != 3) {
		fprintf(stderr, "usage: %s OUTPUT.ogg CUES.txt\n", argv[0]);
		return 2;
	}
	const char *ogg_path = argv[1];
	const char *cue_path = argv[2];
	std::string ogg_tmp = std::string(ogg_path) + ".part";
	std::string cue_tmp = std::string(cue_path) + ".part";

	StereoBuffer mix = compose();

	// The encoder can overshoot the limiter's ceiling by a fraction of a dB,
	// so the ceiling comes down by the overshoot until the decoded file
	// keeps its peak limit.
	double ceiling_db = peak_limit_db - 0.6;
	StereoBuffer mastered, decoded;
	MasterResult res;
	double decoded_peak_db = 0.0;
	for(int attempt = 1;; attempt++) {
		res = master_mix(mix, mastered, target_lufs, ceiling_db);
		if(!write_ogg_vorbis(ogg_tmp.c_str(), mastered, vorbis_quality, title)) return 1;
		long rate = 0;
		if(!read_ogg_vorbis(ogg_tmp.c_str(), &decoded, &rate)) return 1;
		decoded_peak_db = gain_to_db(sample_peak(decoded));
		double over = decoded_peak_db - (peak_limit_db - peak_margin_db);
		if(over <= 0.0) break;
		if(attempt == 4) {
			fprintf(stderr, "%s: decoded peak %.2f dBFS stays above %.1f dBFS\n", ogg_path, decoded_peak_db,
					peak_limit_db);
			remove(ogg_tmp.c_str());
			return 1;
		}
		ceiling_db -= over + 0.05;
	}
	if(!write_cues(cue_tmp.c_str(), "data/tunesmithy_music.ogg", decoded.frames())) return 1;
	if(!rename_into_place(ogg_tmp, ogg_path) || !rename_into_place(cue_tmp, cue_path)) return 1;

	printf("%s: %.3f s, %d Hz stereo, %g BPM (first beat at 0 ms), %s\n", ogg_path,
			(double)decoded.frames() / sample_rate, sample_rate, tempo_bpm, song_key);
	printf("  mastered: gain %+.2f dB in %d passes, limiter ceiling %.2f dBFS\n", res.gain_db, res.passes,
			ceiling_db);
	printf("  decoded: sample peak %.2f dBFS, true peak %.2f dBTP, integrated loudness %.2f LUFS\n",
			decoded_peak_db, gain_to_db(true_peak(decoded)), integrated_loudness(decoded));
	report_sections(decoded);
	printf("  CPU time %.1f s\n", (double)clock() / CLOCKS_PER_SEC);
	return 0;
}
