// The music for a rendered stretch of the show: decoded from the Ogg
// Vorbis file and written as a 16-bit WAV file whose first sample sounds at
// the first frame, cut or padded with silence to the length of the video.
#ifndef RENDER_AUDIO_H_
#define RENDER_AUDIO_H_

// Writes to wav_fname the music of ogg_fname from start_sec for length_sec
// seconds. Returns false after a message naming the file on failure.
bool write_music_wav(const char *ogg_fname, double start_sec, double length_sec,
		const char *wav_fname);

#endif  // RENDER_AUDIO_H_
