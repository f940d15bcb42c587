/*
 * Writes the cue file as plain text: the beat grid and key from the score, the track length, one
 * line per section start and where the last bar ends, every time passed through frames_to_ms.
 * Failing to open, write or close is reported on stderr and returns false.
 */
#include "cues.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "audio.h"
#include "score.h"

namespace {

// Rounds to the nearest millisecond by adding half the sample rate before dividing; 22050 frames
// gives (22050000 + 22050) / 44100 = 500 ms.
long frames_to_ms(size_t frames) { return (long)((frames * 1000 + sample_rate / 2) / sample_rate); }

}  // namespace

bool write_cues(const char *path, const char *track_name, size_t frames)
{
	FILE *fp = fopen(path, "w");
	if(!fp) {
		fprintf(stderr, "%s: cannot open for writing: %s\n", path, strerror(errno));
		return false;
	}
	fprintf(fp, "# Cues of %s. Times are milliseconds from the start of the track.\n", track_name);
	fprintf(fp, "tempo_bpm %g\n", tempo_bpm);
	fprintf(fp, "beats_per_bar %d\n", beats_per_bar);
	fprintf(fp, "first_beat_ms 0\n");
	fprintf(fp, "beat_ms %g\n", 60000.0 / tempo_bpm);
	fprintf(fp, "key %s\n", song_key);
	fprintf(fp, "length_ms %ld\n", frames_to_ms(frames));
	fprintf(fp, "# section <start_ms> <name>; each lasts until the next one starts\n");
	for(int i = 0; i < section_count; i++) {
		fprintf(fp, "section %ld %s\n", frames_to_ms(frame_at(sections[i].bar, 0)), sections[i].name);
	}
	fprintf(fp, "# the last bar ends here; the rest is the final chord ringing out\n");
	fprintf(fp, "music_end_ms %ld\n", frames_to_ms(frame_at(song_bars, 0)));
	// ferror catches earlier failed writes, and fclose can still fail while flushing, so both
	// count.
	bool ok = !ferror(fp);
	if(fclose(fp) != 0) ok = false;
	if(!ok) fprintf(stderr, "%s: write failed: %s\n", path, strerror(errno));
	return ok;
}
