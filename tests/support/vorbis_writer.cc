/*
 * Encodes one Ogg Vorbis logical stream with libvorbis and appends its pages to an open FILE. The
 * three header packets are flushed onto pages of their own first. Samples are then fed in chunks
 * of at most 1024 frames, and each finished packet is paged out. An empty chunk marks the end,
 * after which the remaining pages are flushed.
 */
#include "vorbis_writer.h"

#include <vorbis/vorbisenc.h>

namespace {

// With flush, pending data goes out even as a partial page; otherwise only full pages are written.
void write_pages(ogg_stream_state *os, FILE *fp, bool flush)
{
	ogg_page og;
	while(flush ? ogg_stream_flush(os, &og) : ogg_stream_pageout(os, &og)) {
		fwrite(og.header, 1, og.header_len, fp);
		fwrite(og.body, 1, og.body_len, fp);
	}
}

}  // namespace

bool append_vorbis_stream(FILE *fp, int rate, int channels, long samples, int serial, float quality,
		const std::function<float(int, long)> &sample)
{
	vorbis_info vi;
	vorbis_info_init(&vi);
	if(vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
		vorbis_info_clear(&vi);
		return false;
	}
	vorbis_comment vc;
	vorbis_comment_init(&vc);
	vorbis_dsp_state vd;
	vorbis_analysis_init(&vd, &vi);
	vorbis_block vb;
	vorbis_block_init(&vd, &vb);
	ogg_stream_state os;
	ogg_stream_init(&os, serial);

	ogg_packet hdr, hdr_comm, hdr_code;
	vorbis_analysis_headerout(&vd, &vc, &hdr, &hdr_comm, &hdr_code);
	ogg_stream_packetin(&os, &hdr);
	ogg_stream_packetin(&os, &hdr_comm);
	ogg_stream_packetin(&os, &hdr_code);
	write_pages(&os, fp, true);

	long done = 0;
	for(;;) {
		// For samples 2500 the chunks are 1024, 1024, 452, then 0.
		long n = samples - done < 1024 ? samples - done : 1024;
		if(n > 0) {
			float **buf = vorbis_analysis_buffer(&vd, (int)n);
			for(long i = 0; i < n; i++) {
				for(int c = 0; c < channels; c++) buf[c][i] = sample(c, done + i);
			}
			done += n;
		}
		vorbis_analysis_wrote(&vd, (int)n);  // 0 marks the end

		while(vorbis_analysis_blockout(&vd, &vb) == 1) {
			vorbis_analysis(&vb, 0);
			vorbis_bitrate_addblock(&vb);
			ogg_packet op;
			while(vorbis_bitrate_flushpacket(&vd, &op)) {
				ogg_stream_packetin(&os, &op);
				write_pages(&os, fp, false);
			}
		}
		// The zero-length write above still drains the final blocks before the loop ends.
		if(n == 0) break;
	}
	// Writes out what remains of the last packets as a final page.
	write_pages(&os, fp, true);

	ogg_stream_clear(&os);
	vorbis_block_clear(&vb);
	vorbis_dsp_clear(&vd);
	vorbis_comment_clear(&vc);
	vorbis_info_clear(&vi);
	return true;
}
