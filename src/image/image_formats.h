// The per-format readers and writers behind load_image and save_image.
// Each takes a file opened in binary mode and its name (for messages); the
// caller closes the file. The checks may move the file position; every
// loader positions the file itself.
#ifndef IMAGE_IMAGE_FORMATS_H_
#define IMAGE_IMAGE_FORMATS_H_

#include <stdint.h>
#include <stdio.h>

// The largest image accepted, in pixels (8192 x 8192): headers that claim
// more are refused before anything is allocated.
const uint64_t max_image_pixels = (uint64_t)8192 * 8192;

// Returns a pixel array of xsz x ysz values, all 0 when zero is set, or
// null (after a message naming the file) for an empty or absurdly large
// size or a failed allocation.
uint32_t *alloc_image_pixels(const char *fname, unsigned long xsz, unsigned long ysz,
		bool zero);

// Every refusal goes through here: one line "Image loading error: <file>:
// <reason>" on the standard error stream, and the reason is kept for
// image_load_error().
void image_refuse(const char *fname, const char *fmt, ...)
	__attribute__((format(printf, 2, 3)));

// True when the file name ends in ".tga" in any case.
bool has_tga_suffix(const char *fname);

// Checks return true when the file looks like their format. Loaders return
// a pixel array or null.
bool check_png(FILE *fp);
uint32_t *load_png(FILE *fp, const char *fname, unsigned long *xsz, unsigned long *ysz);
int save_png(FILE *fp, const char *fname, const uint32_t *pixels, unsigned long xsz,
		unsigned long ysz);

bool check_jpeg(FILE *fp);
uint32_t *load_jpeg(FILE *fp, const char *fname, unsigned long *xsz, unsigned long *ysz);
int save_jpeg(FILE *fp, const char *fname, const uint32_t *pixels, unsigned long xsz,
		unsigned long ysz);

// The TGA 2.0 footer. Files without it are read as TGA when their name ends
// in ".tga" and no other format matched.
bool check_tga(FILE *fp);
// A header that a TGA image can be read from (the fuzz target's check).
bool check_tga_header(FILE *fp);
uint32_t *load_tga(FILE *fp, const char *fname, unsigned long *xsz, unsigned long *ysz);
// Honours IMG_SAVE_ALPHA and IMG_SAVE_INVERT in flags.
int save_tga(FILE *fp, const char *fname, const uint32_t *pixels, unsigned long xsz,
		unsigned long ysz, unsigned int flags);

bool check_ppm(FILE *fp);
uint32_t *load_ppm(FILE *fp, const char *fname, unsigned long *xsz, unsigned long *ysz);
int save_ppm(FILE *fp, const char *fname, const uint32_t *pixels, unsigned long xsz,
		unsigned long ysz);

#endif  // IMAGE_IMAGE_FORMATS_H_
