// Ogg Vorbis files through libvorbisenc and libvorbisfile.
#ifndef GEN_MUSIC_VORBIS_IO_H_
#define GEN_MUSIC_VORBIS_IO_H_

#include "audio.h"

// Encodes `pcm` at sample_rate as stereo Ogg Vorbis with variable bit rate
// at `quality` (-0.1 to 1) and a title comment. The stream serial number
// is fixed, so the same samples always give the same file. Returns false,
// after a message naming the file, on failure.
bool write_ogg_vorbis(const char *path, const StereoBuffer &pcm, float quality, const char *title);

// Decodes a stereo Ogg Vorbis file into `pcm` and its rate into `rate`.
// Returns false, after a message naming the file, when it cannot be opened
// or decoded or is not stereo.
bool read_ogg_vorbis(const char *path, StereoBuffer *pcm, long *rate);

#endif  // GEN_MUSIC_VORBIS_IO_H_
