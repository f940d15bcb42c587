#include "image/image.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "image/image_formats.h"

namespace {

unsigned int save_flags;

}  // namespace

void *load_image(const char *fname, unsigned long *xsz, unsigned long *ysz)
{
	FILE *fp = fname ? fopen(fname, "rb") : 0;
	if(!fp) {
		fprintf(stderr, "Image loading error: could not open file %s\n", fname ? fname : "(null)");
		return 0;
	}

	// A file that opens but cannot be read (a directory, an I/O error) is
	// reported; one that reads but is of no known format is refused silently.
	if(fgetc(fp) == EOF && ferror(fp)) {
		fprintf(stderr, "Image loading error: could not read file %s: %s\n", fname, strerror(errno));
		fclose(fp);
		return 0;
	}
	rewind(fp);

	unsigned long w = 0, h = 0;
	uint32_t *pixels = 0;
	if(check_png(fp)) {
		pixels = load_png(fp, fname, &w, &h);
	} else if(check_jpeg(fp)) {
		pixels = load_jpeg(fp, fname, &w, &h);
	} else if(check_tga(fp)) {
		pixels = load_tga(fp, fname, &w, &h);
	} else if(check_ppm(fp)) {
		pixels = load_ppm(fp, fname, &w, &h);
	}
	fclose(fp);

	if(pixels) {
		if(xsz) *xsz = w;
		if(ysz) *ysz = h;
	}
	return pixels;
}

void free_image(void *pixels)
{
	free(pixels);
}

int save_image(const char *fname, void *pixels, unsigned long xsz, unsigned long ysz,
		image_file_format fmt)
{
	FILE *fp = fname ? fopen(fname, "wb") : 0;
	if(!fp) {
		fprintf(stderr, "Image saving error: could not open file %s for writing\n",
				fname ? fname : "(null)");
		return -1;
	}

	const uint32_t *pix = (const uint32_t*)pixels;
	int res;
	switch(fmt) {
	case IMG_FMT_PNG:
		res = save_png(fp, fname, pix, xsz, ysz);
		break;
	case IMG_FMT_JPEG:
		res = save_jpeg(fp, fname, pix, xsz, ysz);
		break;
	case IMG_FMT_TGA:
		res = save_tga(fp, fname, pix, xsz, ysz, save_flags);
		break;
	case IMG_FMT_PPM:
		res = save_ppm(fp, fname, pix, xsz, ysz);
		break;
	default:
		fprintf(stderr, "Image saving error: error saving %s, invalid format specification\n",
				fname);
		res = -1;
		break;
	}

	// Buffered data is written at the close: a failure there is a failed save.
	if(fclose(fp) != 0 && res == 0) {
		fprintf(stderr, "Image saving error: could not finish writing %s\n", fname);
		res = -1;
	}
	return res;
}

void set_image_save_flags(unsigned int flags)
{
	save_flags = flags;
}

unsigned int get_image_save_flags()
{
	return save_flags;
}

uint32_t *alloc_image_pixels(const char *fname, unsigned long xsz, unsigned long ysz,
		bool zero)
{
	if(!xsz || !ysz) {
		fprintf(stderr, "Image loading error: %s: the image is empty (%lux%lu)\n", fname, xsz, ysz);
		return 0;
	}
	// Compare each side first so that the product cannot overflow.
	if(xsz > max_image_pixels || ysz > max_image_pixels ||
			(uint64_t)xsz * ysz > max_image_pixels) {
		fprintf(stderr, "Image loading error: %s: image size %lux%lu is too large "
				"(at most %llu pixels)\n", fname, xsz, ysz, (unsigned long long)max_image_pixels);
		return 0;
	}
	size_t bytes = (size_t)xsz * ysz * sizeof(uint32_t);
	uint32_t *pixels = (uint32_t*)(zero ? calloc(1, bytes) : malloc(bytes));
	if(!pixels) {
		fprintf(stderr, "Image loading error: %s: malloc failed\n", fname);
	}
	return pixels;
}
