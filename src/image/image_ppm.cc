// Netpbm reading: PBM, PGM and PPM, ASCII (P1 to P3) and binary (P4 to
// P6), samples of up to 16 bits scaled to 8. Writing: binary PPM.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "image/image_formats.h"

namespace {

const int max_token_len = 63;

// Reads a header token into buf (at most 63 characters): white space and
// '#' comment lines before it are skipped, and the one white-space
// character that ends it is consumed, so after the maximum value the
// raster begins. Returns the token length, 0 at the end of the file.
int read_to_wspace(FILE *fp, char *buf)
{
	int c;
	for(;;) {
		while((c = fgetc(fp)) != EOF && isspace(c));
		if(c != '#') break;
		while((c = fgetc(fp)) != EOF && c != '\n');
	}
	int len = 0;
	while(c != EOF && !isspace(c)) {
		buf[len++] = (char)c;
		if(len == max_token_len) break;
		c = fgetc(fp);
	}
	buf[len] = 0;
	return len;
}

// A decimal number for a header field, or 0 when the token is not one
// (a size of 0 is refused later as empty).
unsigned long parse_number(const char *tok)
{
	if(!isdigit((unsigned char)tok[0])) return 0;
	char *end;
	unsigned long val = strtoul(tok, &end, 10);
	return *end ? 0 : val;
}

// Reads the raster one row of samples at a time, each scaled to 8 bits:
// binary samples of one byte (two, big-endian, past a maximum of 255),
// ASCII decimal numbers, or bitmap bits (1 is black), packed eight to a
// byte in binary files and one digit each, blanks optional, in ASCII ones.
struct SampleReader {
	FILE *fp;
	bool ascii, bitmap;
	unsigned long maxval;
	unsigned long count = 0;  // samples a row
	std::vector<unsigned char> raw, out;
	bool bad_sample = false;

	SampleReader(FILE *f, bool a, bool b, unsigned long m) : fp(f), ascii(a), bitmap(b), maxval(m) {}

	void init(unsigned long samples)
	{
		count = samples;
		out.resize(samples);
		if(!ascii) raw.resize(bitmap ? (samples + 7) / 8 : samples * (maxval > 255 ? 2 : 1));
	}

	unsigned char scale(unsigned long v) const
	{
		if(v > maxval) v = maxval;
		return (unsigned char)((v * 255 + maxval / 2) / maxval);
	}

	// A row of samples, or null at the end of the file or a bad sample.
	const unsigned char *row()
	{
		if(ascii) {
			for(unsigned long i = 0; i < count; i++) {
				long v = bitmap ? read_bit() : read_number();
				if(v < 0) return 0;
				out[i] = bitmap ? (v ? 0 : 255) : scale(v);
			}
			return out.data();
		}
		if(fread(raw.data(), 1, raw.size(), fp) != raw.size()) return 0;
		for(unsigned long i = 0; i < count; i++) {
			if(bitmap) {
				out[i] = (raw[i / 8] >> (7 - i % 8)) & 1 ? 0 : 255;
			} else if(maxval > 255) {
				out[i] = scale((unsigned long)raw[2 * i] << 8 | raw[2 * i + 1]);
			} else {
				out[i] = scale(raw[i]);
			}
		}
		return out.data();
	}

	int skip_space()
	{
		int c;
		for(;;) {
			while((c = fgetc(fp)) != EOF && isspace(c));
			if(c != '#') return c;
			while((c = fgetc(fp)) != EOF && c != '\n');
		}
	}

	long read_bit()
	{
		int c = skip_space();
		if(c == '0' || c == '1') return c - '0';
		bad_sample = c != EOF;
		return -1;
	}

	long read_number()
	{
		int c = skip_space();
		if(!isdigit(c)) {
			bad_sample = c != EOF;
			return -1;
		}
		unsigned long v = 0;
		while(c != EOF && isdigit(c)) {
			if(v < 1000000) v = v * 10 + (c - '0');
			c = fgetc(fp);
		}
		return (long)v;
	}
};

}  // namespace

bool check_ppm(FILE *fp)
{
	char magic[2];
	rewind(fp);
	if(fread(magic, 1, 2, fp) != 2) return false;
	return magic[0] == 'P' && magic[1] >= '1' && magic[1] <= '6';
}

uint32_t *load_ppm(FILE *fp, const char *fname, unsigned long *xsz, unsigned long *ysz)
{
	char tok[max_token_len + 1];
	rewind(fp);
	read_to_wspace(fp, tok);
	int kind = tok[1] - '0';  // 1 to 6, as check_ppm saw
	bool ascii = kind <= 3, bitmap = kind % 3 == 1, grey = kind % 3 == 2;

	if(!read_to_wspace(fp, tok) || !isdigit((unsigned char)tok[0])) {
		image_refuse(fname, "load_ppm: invalid width: %s", tok);
		return 0;
	}
	unsigned long width = parse_number(tok);

	if(!read_to_wspace(fp, tok) || !isdigit((unsigned char)tok[0])) {
		image_refuse(fname, "load_ppm: invalid height: %s", tok);
		return 0;
	}
	unsigned long height = parse_number(tok);

	unsigned long maxval = 1;
	if(!bitmap) {
		if(!read_to_wspace(fp, tok) || (maxval = parse_number(tok)) < 1 || maxval > 65535) {
			image_refuse(fname, "load_ppm: invalid or unsupported max value: %s", tok);
			return 0;
		}
	}

	uint32_t *pixels = alloc_image_pixels(fname, width, height, false);
	if(!pixels) return 0;

	SampleReader in(fp, ascii, bitmap, maxval);
	int channels = grey || bitmap ? 1 : 3;
	in.init(width * channels);
	uint32_t *dst = pixels;
	for(unsigned long y = 0; y < height; y++) {
		const unsigned char *src = in.row();
		if(!src) {
			image_refuse(fname, in.bad_sample ? "load_ppm: invalid sample in the pixel data" :
					"load_ppm: EOF while reading pixel data");
			free(pixels);
			return 0;
		}
		for(unsigned long x = 0; x < width; x++) {
			if(channels == 1) {
				*dst++ = 0xff000000 | (uint32_t)src[0] << 16 | (uint32_t)src[0] << 8 | src[0];
				src++;
			} else {
				*dst++ = 0xff000000 | ((uint32_t)src[0] << 16) | ((uint32_t)src[1] << 8) | src[2];
				src += 3;
			}
		}
	}

	*xsz = width;
	*ysz = height;
	return pixels;
}

int save_ppm(FILE *fp, const char *fname, const uint32_t *pixels, unsigned long xsz,
		unsigned long ysz)
{
	if(!pixels && xsz && ysz) {
		fprintf(stderr, "save_ppm: %s: no pixels to write\n", fname);
		return -1;
	}
	fprintf(fp, "P6\n# quelmar PPM file writer\n%lu %lu\n255\n", xsz, ysz);
	for(unsigned long i = 0; i < xsz * ysz; i++) {
		uint32_t p = pixels[i];
		unsigned char rgb[3] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8),
			(unsigned char)p};
		if(fwrite(rgb, 1, 3, fp) != 3) break;
	}
	if(ferror(fp)) {
		fprintf(stderr, "save_ppm: failed to write to file %s\n", fname);
		return -1;
	}
	return 0;
}
