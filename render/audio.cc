/*
 * Turns a stretch of the Ogg Vorbis music into a 16-bit PCM WAV file that holds exactly length_sec
 * seconds of sound. It opens the stream with libvorbisfile and converts the start and length to
 * sample frames at the stream's rate. It writes a 44-byte header whose sizes are fixed before any
 * decoding. It then streams decoded little-endian samples and pads with zeroed bytes until the
 * promised byte count is reached. Because of this order, every path through the loops must write
 * exactly data_bytes bytes after the header.
 */
#include "audio.h"

#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include <vorbis/vorbisfile.h>


namespace {

// Stores v least significant byte first, the byte order RIFF uses; put_u16 does the same for two
// bytes.
void put_u32(unsigned char *p, uint32_t v)
{
	p[0] = v & 0xff;
	p[1] = (v >> 8) & 0xff;
	p[2] = (v >> 16) & 0xff;
	p[3] = (v >> 24) & 0xff;
}

void put_u16(unsigned char *p, uint16_t v)
{
	p[0] = v & 0xff;
	p[1] = (v >> 8) & 0xff;
}

// The canonical 44-byte header of 16-bit PCM.
void make_wav_header(unsigned char *h, int rate, int channels, uint32_t data_bytes)
{
	memcpy(h, "RIFF", 4);
	// The RIFF size counts everything after its own eight bytes: the 36 remaining header bytes
	// plus the sample data.
	put_u32(h + 4, 36 + data_bytes);
	memcpy(h + 8, "WAVEfmt ", 8);
	put_u32(h + 16, 16);
	put_u16(h + 20, 1);
	put_u16(h + 22, channels);
	put_u32(h + 24, rate);
	// Bytes per second: for example, 44100 Hz stereo gives 44100 * 2 * 2 = 176400.
	put_u32(h + 28, rate * channels * 2);
	put_u16(h + 32, channels * 2);
	put_u16(h + 34, 16);
	memcpy(h + 36, "data", 4);
	put_u32(h + 40, data_bytes);
}

}  // namespace

bool write_music_wav(const char *ogg_fname, double start_sec, double length_sec,
		const char *wav_fname)
{
	OggVorbis_File vf;
	if(ov_fopen(ogg_fname, &vf) != 0) {
		fprintf(stderr, "vendra-render: %s: cannot open it as Ogg Vorbis\n", ogg_fname);
		return false;
	}
	vorbis_info *vi = ov_info(&vf, -1);
	if(!vi) {
		fprintf(stderr, "vendra-render: %s: no stream information\n", ogg_fname);
		ov_clear(&vf);
		return false;
	}
	int rate = (int)vi->rate, channels = vi->channels;
	// Seconds become sample frames, rounded: 1.5 s at 44100 Hz is frame 66150.
	int64_t first = (int64_t)llround(start_sec * rate);
	int64_t frames = (int64_t)llround(length_sec * rate);
	// A start past the end of the music leaves only silence.
	bool have_music = first < ov_pcm_total(&vf, -1) && ov_pcm_seek(&vf, first) == 0;

	FILE *fp = fopen(wav_fname, "wb");
	if(!fp) {
		fprintf(stderr, "vendra-render: cannot write %s: %s\n", wav_fname, strerror(errno));
		ov_clear(&vf);
		return false;
	}
	// Two bytes per sample per channel: 10 s of 44100 Hz stereo is 441000 frames * 4 = 1764000
	// bytes, the count that the header promises and the loops below fill.
	uint32_t data_bytes = (uint32_t)(frames * channels * 2);
	unsigned char header[44];
	make_wav_header(header, rate, channels, data_bytes);
	bool ok = fwrite(header, 1, sizeof header, fp) == sizeof header;

	std::vector<char> buf(16384);
	int64_t left = (int64_t)data_bytes;
	while(ok && have_music && left > 0) {
		// Never asks for more than is left, so the decoded data cannot run past the size given in
		// the header.
		int want = left < (int64_t)buf.size() ? (int)left : (int)buf.size();
		int section;
		// Asks for little-endian (0), 16-bit (2), signed (1) samples; section tells which link of
		// a chained stream the samples came from.
		long n = ov_read(&vf, buf.data(), want, 0, 2, 1, &section);
		// A hole or bad link in the stream is skipped and the read is tried again.
		if(n == OV_HOLE || n == OV_EBADLINK) continue;
		// Zero is the end of the stream and other negatives are errors; either way the silence
		// loop below fills the rest.
		if(n <= 0) break;
		vorbis_info *cur = ov_info(&vf, section);
		if(cur && (cur->rate != rate || cur->channels != channels)) {
			// A chained stream in another format cannot join one WAV file:
			// the rest stays silent.
			fprintf(stderr, "vendra-render: %s: the stream changes format, the rest is left silent\n",
					ogg_fname);
			break;
		}
		ok = fwrite(buf.data(), 1, n, fp) == (size_t)n;
		left -= n;
	}
	// Zero bytes are silence in signed PCM; this covers a start past the end, an early end of
	// stream and a change of format.
	std::fill(buf.begin(), buf.end(), 0);
	while(ok && left > 0) {
		size_t n = left < (int64_t)buf.size() ? (size_t)left : buf.size();
		ok = fwrite(buf.data(), 1, n, fp) == n;
		left -= n;
	}
	// fclose flushes the buffered data, so a failing write may first show here.
	if(fclose(fp) != 0) ok = false;
	ov_clear(&vf);
	if(!ok) {
		fprintf(stderr, "vendra-render: cannot write %s: %s\n", wav_fname, strerror(errno));
	}
	return ok;
}
