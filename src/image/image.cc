/*
 * Opens and sniffs image files, hands them to the per-format readers, and dispatches saves to the
 * per-format writers. load_image probes the file for readability, then tries the content checks in
 * the order PNG, JPEG, TGA footer, PPM. Only if none of them match does it fall back to TGA by
 * file name. Every refusal goes through image_refuse, which prints the reason and keeps it in a
 * per-thread buffer that load_image clears on entry. alloc_image_pixels is the loaders' shared
 * size gate, and the save flags are one module-wide value passed only to the TGA writer.
 */
#include "image/image.h"

#include <ctype.h>
#include <errno.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include "image/image_formats.h"

namespace {

// One value for the whole module, shared by every thread.
unsigned int save_flags;
// Per thread, so one thread's refusal cannot replace another's reason; vsnprintf truncates longer
// reasons to 511 characters.
thread_local char load_error[512];

}  // namespace

void image_refuse(const char *fname, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(load_error, sizeof load_error, fmt, ap);
	va_end(ap);
	fprintf(stderr, "Image loading error: %s: %s\n", fname, load_error);
}

const char *image_load_error()
{
	return load_error;
}

bool has_tga_suffix(const char *fname)
{
	size_t len = strlen(fname);
	return len >= 4 && fname[len - 4] == '.' && tolower((unsigned char)fname[len - 3]) == 't' &&
		tolower((unsigned char)fname[len - 2]) == 'g' && tolower((unsigned char)fname[len - 1]) == 'a';
}

void *load_image(const char *fname, unsigned long *xsz, unsigned long *ysz)
{
	// Cleared first so a reason left over from an earlier call is not reported for this one.
	load_error[0] = 0;
	FILE *fp = fname ? fopen(fname, "rb") : 0;
	if(!fp) {
		// Captured at once so that later library calls cannot change it before strerror reads it.
		int err = errno;
		snprintf(load_error, sizeof load_error, "could not open file (%s)",
				fname ? strerror(err) : "no name");
		fprintf(stderr, "Image loading error: could not open file %s: %s\n",
				fname ? fname : "(null)", fname ? strerror(err) : "no name");
		return 0;
	}

	// A file that opens but cannot be read: a directory, an I/O error.
	if(fgetc(fp) == EOF && ferror(fp)) {
		image_refuse(fname, "could not read file (%s)", strerror(errno));
		fclose(fp);
		return 0;
	}
	// rewind also clears the end-of-file indicator the probe sets on an empty file.
	rewind(fp);

	unsigned long w = 0, h = 0;
	uint32_t *pixels = 0;
	// Content checks win over the name, so a PNG named "x.tga" is still read as PNG.
	if(check_png(fp)) {
		pixels = load_png(fp, fname, &w, &h);
	} else if(check_jpeg(fp)) {
		pixels = load_jpeg(fp, fname, &w, &h);
	} else if(check_tga(fp)) {
		pixels = load_tga(fp, fname, &w, &h);
	} else if(check_ppm(fp)) {
		pixels = load_ppm(fp, fname, &w, &h);
	} else if(has_tga_suffix(fname)) {
		// Most TGA files have no footer; the reader says what it cannot
		// make sense of in the header.
		pixels = load_tga(fp, fname, &w, &h);
	} else {
		image_refuse(fname, "not an image of a known format (png, jpeg, tga, ppm/pgm/pbm)");
	}
	fclose(fp);

	// The caller's size variables are left untouched on failure.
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
	// An empty side is refused, for example 0x100.
	if(!xsz || !ysz) {
		image_refuse(fname, "the image is empty (%lux%lu)", xsz, ysz);
		return 0;
	}
	// Compare each side first so that the product cannot overflow.
	if(xsz > max_image_pixels || ysz > max_image_pixels ||
			(uint64_t)xsz * ysz > max_image_pixels) {
		image_refuse(fname, "image size %lux%lu is too large (at most %llu pixels)",
				xsz, ysz, (unsigned long long)max_image_pixels);
		return 0;
	}
	// At most 8192 * 8192 * 4 = 268435456 bytes, so this fits even a 32-bit size_t.
	size_t bytes = (size_t)xsz * ysz * sizeof(uint32_t);
	uint32_t *pixels = (uint32_t*)(zero ? calloc(1, bytes) : malloc(bytes));
	if(!pixels) {
		image_refuse(fname, "malloc failed");
	}
	return pixels;
}
