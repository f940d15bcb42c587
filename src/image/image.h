// Image file reading and writing. Pixels are width x height 32-bit values
// 0xAARRGGBB, top row first. load_image recognises PNG (8-bit RGB and
// RGBA), JFIF JPEG, TGA 2.0 (uncompressed true colour, with the footer)
// and binary PPM by their contents; save_image writes TGA and PPM.
// Messages go directly to the standard error stream, not to the log.
#ifndef IMAGE_IMAGE_H_
#define IMAGE_IMAGE_H_

enum image_file_format {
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

// Writes the pixels in the given format. Returns 0, or -1 on failure
// (PNG and JPEG writing are not supported).
int save_image(const char *fname, void *pixels, unsigned long xsz, unsigned long ysz,
		image_file_format fmt);

// Flags are a module setting: a caller sets them around one save and
// restores the old value afterwards.
void set_image_save_flags(unsigned int flags);
unsigned int get_image_save_flags();

#endif  // IMAGE_IMAGE_H_
