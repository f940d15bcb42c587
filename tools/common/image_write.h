// Writers for the show's generated images, in the forms the engine's loader
// accepts: 8-bit RGB or RGBA PNG, and baseline JFIF JPEG.
// Pixels are 0xAARRGGBB, top row first.
#ifndef TOOLS_IMAGE_WRITE_H_
#define TOOLS_IMAGE_WRITE_H_

#include <stdint.h>

// Writes an RGBA PNG when `alpha` is true, else RGB. Returns false (after a
// message on stderr naming the file) on failure.
bool write_png(const char *path, int width, int height, const uint32_t *pixels, bool alpha);

// Writes a JFIF JPEG of the given quality (1 to 100). Returns false on failure.
bool write_jpeg(const char *path, int width, int height, const uint32_t *pixels, int quality);

// Creates every missing directory of `path`'s parent. Returns false on failure.
bool make_parent_dirs(const char *path);

#endif  // TOOLS_IMAGE_WRITE_H_
