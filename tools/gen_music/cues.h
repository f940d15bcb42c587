// The cue file: where the song's sections start, and its beat grid, for
// whoever times pictures to the music. A plain text file, one entry a
// line, '#' starting a comment:
//   tempo_bpm 125
//   beats_per_bar 4
//   first_beat_ms 0
//   length_ms 187320
//   section 15360 build
#ifndef GEN_MUSIC_CUES_H_
#define GEN_MUSIC_CUES_H_

#include <stddef.h>

// Writes the cues of the score for a track of `frames` frames. Returns
// false, after a message naming the file, on failure.
bool write_cues(const char *path, const char *track_name, size_t frames);

#endif  // GEN_MUSIC_CUES_H_
