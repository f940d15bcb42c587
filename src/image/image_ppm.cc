// Binary PPM (P6) reading and writing, 8 bits per channel.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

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

}  // namespace

bool check_ppm(FILE *fp)
{
	char magic[2];
	rewind(fp);
	if(fread(magic, 1, 2, fp) != 2) return false;
	return magic[0] == 'P' && magic[1] == '6';
}

uint32_t *load_ppm(FILE *fp, const char *fname, unsigned long *xsz, unsigned long *ysz)
{
	char tok[max_token_len + 1];
	rewind(fp);
	if(!read_to_wspace(fp, tok) || !read_to_wspace(fp, tok)) return 0;

	if(!isdigit((unsigned char)tok[0])) {
		fprintf(stderr, "%s: load_ppm: invalid width: %s\n", fname, tok);
		return 0;
	}
	unsigned long width = parse_number(tok);

	if(!read_to_wspace(fp, tok) || !isdigit((unsigned char)tok[0])) {
		fprintf(stderr, "%s: load_ppm: invalid height: %s\n", fname, tok);
		return 0;
	}
	unsigned long height = parse_number(tok);

	if(!read_to_wspace(fp, tok) || parse_number(tok) != 255) {
		fprintf(stderr, "%s: load_ppm: invalid or unsupported max value: %s\n", fname, tok);
		return 0;
	}

	uint32_t *pixels = alloc_image_pixels(fname, width, height, false);
	if(!pixels) return 0;
	unsigned char *row = (unsigned char*)malloc(width * 3);
	if(!row) {
		fprintf(stderr, "%s: malloc failed\n", fname);
		free(pixels);
		return 0;
	}

	uint32_t *dst = pixels;
	for(unsigned long y = 0; y < height; y++) {
		if(fread(row, 3, width, fp) != width) {
			fprintf(stderr, "%s: load_ppm: EOF while reading pixel data\n", fname);
			free(row);
			free(pixels);
			return 0;
		}
		const unsigned char *src = row;
		for(unsigned long x = 0; x < width; x++) {
			*dst++ = 0xff000000 | ((uint32_t)src[0] << 16) | ((uint32_t)src[1] << 8) | src[2];
			src += 3;
		}
	}
	free(row);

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
