// Screenshots: the whole window written to an image file.
#ifndef QUELMAR_SCREEN_CAPTURE_H_
#define QUELMAR_SCREEN_CAPTURE_H_

#include "image/image.h"

// Saves the frame buffer under fname or, when it is null, under the next
// automatic name "quelmar_shot%04d" with the format's extension (the first
// is quelmar_shot0000.tga for TGA). Returns false, after a message, when
// the file cannot be written (PNG and JPEG always fail: there is no writer
// for them). Needs the GL context current.
bool screen_capture(const char *fname, image_file_format fmt);

#endif  // QUELMAR_SCREEN_CAPTURE_H_
