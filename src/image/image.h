// Image file reading and writing. Pixels are width x height 32-bit values
// 0xAARRGGBB, top row first. load_image recognises by their contents PNG
// (every colour type and depth), baseline and progressive JPEG (by the
// start-of-image marker), TGA 2.0 files (by the footer) and PPM/PGM/PBM
// (ASCII and binary, up to 16 bits a sample); TGA files without the footer
// (raw or run-length encoded true colour, colour-mapped or grey) are
// recognised by a sane header when the name ends in ".tga". save_image
// writes TGA and PPM. Messages go directly to the standard error stream,
// not to the log: every refusal is one line naming the file and the reason.
#ifndef IMAGE_IMAGE_H_
#define IMAGE_IMAGE_H_

// Fixed to int: a caller may pass any number, which save_image refuses.
enum image_file_format : int {
	IMG_FMT_PNG = 0,
	IMG_FMT_JPEG = 1,
	IMG_FMT_TGA = 2,
	IMG_FMT_PPM = 3
};

// Save flags, read by the TGA writer only.
enum {
	IMG_SAVE_ALPHA = 1,   // store the alpha channel
	IMG_SAVE_INVERT = 4   // mark the rows as stored bottom row first
};

// Returns a pixel array to release with free_image, or null when the file
// cannot be opened, its format is not recognised or it cannot be read.
// The size goes to xsz and ysz where they are not null.
void *load_image(const char *fname, unsigned long *xsz, unsigned long *ysz);

void free_image(void *pixels);

// Why the last load_image call of this thread refused its file ("" after
// a success): for callers that report the failure in their own words.
const char *image_load_error();

// Writes the pixels in the given format. Returns 0, or -1 on failure
// (PNG and JPEG writing are not supported).
int save_image(const char *fname, void *pixels, unsigned long xsz, unsigned long ysz,
		image_file_format fmt);

// Flags are a module setting: a caller sets them around one save and
// restores the old value afterwards.
void set_image_save_flags(unsigned int flags);
unsigned int get_image_save_flags();

#endif  // IMAGE_IMAGE_H_
