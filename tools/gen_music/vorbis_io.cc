/*
 * Writes a stereo buffer to an Ogg Vorbis file and reads one back with libvorbis, libvorbisenc and
 * libvorbisfile. `write_ogg_vorbis` opens the file and calls `encode`, which sets up an Encoder,
 * puts the three header packets on pages of their own, then feeds the PCM in chunks of
 * `chunk_frames`, draining finished blocks into pages after each chunk. A zero-length write ends
 * the stream before a final flush. Any failure removes the partial file. `read_ogg_vorbis` decodes
 * a whole stereo stream into the buffer.
 */
#include "vorbis_io.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

namespace {

const int stream_serial = 0x76656e64;
const int chunk_frames = 1024;

// Everything libvorbisenc needs for one stream, torn down in one place.
struct Encoder {
	vorbis_info vi;
	vorbis_comment vc;
	vorbis_dsp_state vd;
	vorbis_block vb;
	ogg_stream_state os;
	// Set only once `vd` and `vb` have been initialised, so the destructor clears them only when
	// they exist, including on the early return after a rejected quality.
	bool analysing;

	Encoder() : analysing(false)
	{
		vorbis_info_init(&vi);
		vorbis_comment_init(&vc);
		ogg_stream_init(&os, stream_serial);
	}
	~Encoder()
	{
		ogg_stream_clear(&os);
		if(analysing) {
			vorbis_block_clear(&vb);
			vorbis_dsp_clear(&vd);
		}
		vorbis_comment_clear(&vc);
		vorbis_info_clear(&vi);
	}

	// Moves every finished block into full pages on `fp`. False on a write
	// error.
	bool drain(FILE *fp);
};

// Writes the stream out in pages: all pending ones when `flush`, else only
// those that are full. False on a write error.
bool write_pages(FILE *fp, ogg_stream_state *os, bool flush)
{
	ogg_page og;
	while(flush ? ogg_stream_flush(os, &og) : ogg_stream_pageout(os, &og)) {
		if(fwrite(og.header, 1, og.header_len, fp) != (size_t)og.header_len) return false;
		if(fwrite(og.body, 1, og.body_len, fp) != (size_t)og.body_len) return false;
	}
	return true;
}

bool Encoder::drain(FILE *fp)
{
	ogg_packet op;
	// Returns 1 while a complete block is ready for analysis.
	while(vorbis_analysis_blockout(&vd, &vb) == 1) {
		vorbis_analysis(&vb, 0);
		vorbis_bitrate_addblock(&vb);
		// Bitrate management hands back finished packets; each is queued and any full pages go out
		// at once.
		while(vorbis_bitrate_flushpacket(&vd, &op)) {
			ogg_stream_packetin(&os, &op);
			if(!write_pages(fp, &os, false)) return false;
		}
	}
	return true;
}

bool encode(FILE *fp, const char *path, const StereoBuffer &pcm, float quality, const char *title)
{
	Encoder enc;
	if(vorbis_encode_init_vbr(&enc.vi, 2, sample_rate, quality) != 0) {
		fprintf(stderr, "%s: libvorbisenc rejected quality %.2f at %d Hz\n", path, quality, sample_rate);
		return false;
	}
	vorbis_comment_add_tag(&enc.vc, "TITLE", title);
	vorbis_analysis_init(&enc.vd, &enc.vi);
	vorbis_block_init(&enc.vd, &enc.vb);
	enc.analysing = true;

	ogg_packet header, comments, codebooks;
	vorbis_analysis_headerout(&enc.vd, &enc.vc, &header, &comments, &codebooks);
	ogg_stream_packetin(&enc.os, &header);
	ogg_stream_packetin(&enc.os, &comments);
	ogg_stream_packetin(&enc.os, &codebooks);
	// The headers get pages of their own, so audio starts on a fresh page.
	bool ok = write_pages(fp, &enc.os, true);

	for(size_t done = 0; ok && done < pcm.frames();) {
		// The smaller of what remains and `chunk_frames`: 2500 frames go in as 1024, 1024 and 452.
		size_t n = pcm.frames() - done < (size_t)chunk_frames ? pcm.frames() - done : chunk_frames;
		float **buf = vorbis_analysis_buffer(&enc.vd, (int)n);
		// The analysis buffer holds one array per channel, left in 0 and right in 1.
		memcpy(buf[0], &pcm.l[done], n * sizeof(float));
		memcpy(buf[1], &pcm.r[done], n * sizeof(float));
		vorbis_analysis_wrote(&enc.vd, (int)n);
		done += n;
		ok = enc.drain(fp);
	}
	if(ok) {
		// Writing zero frames marks the end of the stream, so the encoder emits its last blocks;
		// the flush then writes the final partial page.
		vorbis_analysis_wrote(&enc.vd, 0);
		ok = enc.drain(fp) && write_pages(fp, &enc.os, true);
	}
	if(!ok) fprintf(stderr, "%s: write failed: %s\n", path, strerror(errno));
	return ok;
}

}  // namespace

bool write_ogg_vorbis(const char *path, const StereoBuffer &pcm, float quality, const char *title)
{
	FILE *fp = fopen(path, "wb");
	if(!fp) {
		fprintf(stderr, "%s: cannot open for writing: %s\n", path, strerror(errno));
		return false;
	}
	bool ok = encode(fp, path, pcm, quality, title);
	// A close error is reported only when encoding succeeded, so a failure is never reported
	// twice.
	if(fclose(fp) != 0 && ok) {
		fprintf(stderr, "%s: write failed: %s\n", path, strerror(errno));
		ok = false;
	}
	if(!ok) remove(path);
	return ok;
}

bool read_ogg_vorbis(const char *path, StereoBuffer *pcm, long *rate)
{
	OggVorbis_File vf;
	int err = ov_fopen(path, &vf);
	if(err != 0) {
		fprintf(stderr, "%s: not a readable Ogg Vorbis file (libvorbisfile error %d)\n", path, err);
		return false;
	}
	vorbis_info *vi = ov_info(&vf, -1);
	// `-1` asks for the current link's info; only two channels fit the buffer's left and right.
	if(!vi || vi->channels != 2) {
		fprintf(stderr, "%s: expected a stereo stream\n", path);
		ov_clear(&vf);
		return false;
	}
	*rate = vi->rate;
	// Cleared so the buffer holds only this file's samples.
	pcm->l.clear();
	pcm->r.clear();
	for(;;) {
		float **chan;
		int section;
		// Returns frames per channel, up to 4096, 0 at the end of the stream and a negative code
		// on error.
		long n = ov_read_float(&vf, &chan, 4096, &section);
		if(n == 0) break;
		if(n < 0) {
			fprintf(stderr, "%s: decoding error %ld\n", path, n);
			ov_clear(&vf);
			return false;
		}
		pcm->l.insert(pcm->l.end(), chan[0], chan[0] + n);
		pcm->r.insert(pcm->r.end(), chan[1], chan[1] + n);
	}
	ov_clear(&vf);
	return true;
}
