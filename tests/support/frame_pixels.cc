/*
 * Reads pixels back from the GL colour buffer or from a texture into a FramePixels, as BGRA bytes.
 * On a little-endian machine each pixel then reads as the word 0xAARRGGBB. It also counts the
 * pixels of a given colour in a rectangle.
 */
#include "frame_pixels.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "quelmar/gfx_context.h"
#include "quelmar/texture.h"

int FramePixels::count(uint32_t rgb_value, int x0, int y0, int x1, int y1) const
{
	int n = 0;
	for(int y = y0; y < y1; y++) {
		for(int x = x0; x < x1; x++) {
			if(rgb(x, y) == rgb_value) n++;
		}
	}
	return n;
}

FramePixels read_frame()
{
	const GraphicsInitParameters *gp = get_graphics_init_parameters();
	FramePixels fp;
	// The size comes from the window's init parameters, not from a query to GL.
	fp.width = gp->x;
	fp.height = gp->y;
	fp.argb.resize(fp.width * fp.height);
	// A row of 4-byte pixels is always a multiple of 4 bytes long, so this alignment leaves no
	// padding between rows and the vector's size matches the data.
	glPixelStorei(GL_PACK_ALIGNMENT, 4);
	glReadPixels(0, 0, fp.width, fp.height, GL_BGRA, GL_UNSIGNED_BYTE, fp.argb.data());
	return fp;
}

FramePixels read_texture(const Texture *tex, unsigned int target)
{
	FramePixels fp;
	fp.width = tex->buffer.width;
	fp.height = tex->buffer.height;
	fp.argb.resize(fp.width * fp.height);
	glBindTexture(tex->get_type(), tex->get_tex_id());
	glGetTexImage(target, 0, GL_BGRA, GL_UNSIGNED_BYTE, fp.argb.data());
	return fp;
}
