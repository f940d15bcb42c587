/*
 * Reads the whole window's frame buffer and writes it to an image file in the chosen format,
 * making up a numbered name when the caller gives none.
 */
#include "quelmar/screen_capture.h"

#include <stdio.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include "common/log.h"
#include "quelmar/gfx_context.h"

bool screen_capture(const char *fname, image_file_format fmt)
{
	// Counts automatic names only: a name given by the caller does not advance it, so the first
	// automatic shot is number 0000.
	static unsigned int scr_num;
	static char fname_buf[50];
	static const char *const suffix[] = {"png", "jpg", "tga", "ppm"};

	if(fmt < IMG_FMT_PNG || fmt > IMG_FMT_PPM) {
		error("screen_capture: unknown image format %d", (int)fmt);
		return false;
	}

	if(!fname) {
		// With scr_num at 7 the name is quelmar_shot0007 plus the format's suffix; the buffer is
		// static, so the next automatic shot reuses it.
		snprintf(fname_buf, sizeof fname_buf, "quelmar_shot%04u.%s", scr_num++, suffix[fmt]);
		fname = fname_buf;
	}

	const GraphicsInitParameters *gp = get_graphics_init_parameters();
	unsigned long w = gp->x, h = gp->y;
	// Sized from the window's creation parameters, one 32-bit word per pixel.
	unsigned int *pixels = new unsigned int[w * h];

	// B, G, R, A bytes are 0xAARRGGBB words on this little-endian machine.
	glPixelStorei(GL_PACK_ALIGNMENT, 4);
	glReadPixels(0, 0, (GLsizei)w, (GLsizei)h, GL_BGRA, GL_UNSIGNED_BYTE, pixels);

	// OpenGL delivers the bottom row first.
	unsigned int flags = get_image_save_flags();
	// The save flags are shared by the image library, so the invert flag is added for this save
	// only and the caller's flags come back whatever the result.
	set_image_save_flags(flags | IMG_SAVE_INVERT);
	bool ok = save_image(fname, pixels, w, h, fmt) == 0;
	set_image_save_flags(flags);

	delete [] pixels;
	if(!ok) {
		warning("screen_capture: could not save the screenshot %s", fname);
	}
	return ok;
}
