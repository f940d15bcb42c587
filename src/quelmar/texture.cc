/*
 * Wraps OpenGL textures that have one name per animation frame. The constructor sizes buffer and,
 * for a non-negative size, creates the first frame with the placeholder image. set_pixel_data
 * copies the caller's pixels into buffer.data, flips 1D and 2D rows, uploads them and frees the
 * copy. lock reads level 0 back and flips the rows, and unlock flips them again and re-uploads, so
 * pixels are top row first only between those two calls. Every upload increments pixel_generation.
 */
#include "quelmar/texture.h"

#include <stdlib.h>
#include <string.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include "common/log.h"
#include "quelmar/texman.h"

Texture::Texture(int x, int y, TextureDim type)
	: active_frame(0), type(type), tex_id(0)
{
	buffer.width = x;
	// A 1D texture always has height 1, whatever y says.
	buffer.height = type == TEX_DIM_1D ? 1 : y;

	// A negative size asks for a texture whose pixels come later.
	if(x < 0 || y < 0) return;

	// add_frame(pixels) uploads into every face for a cube map, so all six faces start as the
	// placeholder.
	add_frame(gen_undef_image(buffer.width, buffer.height));
}

Texture::Texture(int size, TextureDim type)
	: Texture(size, size, type)
{
}

void Texture::add_frame()
{
	// The TextureDim values are the OpenGL targets themselves, so no mapping is needed.
	GLenum target = type;
	GLenum wrap = type == TEX_DIM_CUBE ? GL_CLAMP_TO_EDGE : GL_REPEAT;

	glGenTextures(1, &tex_id);
	glBindTexture(target, tex_id);
	glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
	glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);

	// Frames are only appended, so the frame index of an existing frame never changes.
	frame_tex_id.push_back(tex_id);
}

void Texture::add_frame(const Buffer<unsigned int> &pixels)
{
	add_frame();
	if(type == TEX_DIM_CUBE) {
		for(CubeMapFace face : cube_faces) {
			set_pixel_data(pixels, face);
		}
	} else {
		set_pixel_data(pixels);
	}
}

void Texture::set_active_frame(unsigned int frame)
{
	if(frame >= frame_tex_id.size()) {
		// Always on, whatever NDEBUG says: a missing frame is a programming error.
		error("%s:%d: assertion failed: frame < frame_tex_id.size()", __FILE__, __LINE__);
		abort();
	}
	active_frame = frame;
	tex_id = frame_tex_id[frame];
}

void Texture::bind() const
{
	glBindTexture(type, tex_id);
}

// Uploads level 0 from pixels in 0xAARRGGBB packing, which are BGRA bytes
// in memory. The rows are passed as they are: the callers flip them.
void Texture::upload(const unsigned int *pixels, CubeMapFace face)
{
	// Counts every upload, the uploads made by unlock included.
	pixel_generation++;
	switch(type) {
	case TEX_DIM_1D:
		glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, buffer.width, 0, GL_BGRA,
				GL_UNSIGNED_BYTE, pixels);
		break;
	case TEX_DIM_CUBE:
		glTexImage2D(face, 0, GL_RGBA, buffer.width, buffer.height, 0, GL_BGRA,
				GL_UNSIGNED_BYTE, pixels);
		break;
	default:
		glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, buffer.width, buffer.height, 0, GL_BGRA,
				GL_UNSIGNED_BYTE, pixels);
		break;
	}
}

void Texture::set_pixel_data(const Buffer<unsigned int> &pixels, CubeMapFace face)
{
	if(!pixels.data || pixels.width <= 0 || pixels.height <= 0) {
		warning("Texture::set_pixel_data: empty pixel buffer ignored");
		return;
	}
	// A texture made with a negative size gets its first frame and OpenGL name here.
	if(frame_tex_id.empty()) {
		add_frame();
	}

	buffer.width = pixels.width;
	buffer.height = type == TEX_DIM_1D ? 1 : pixels.height;
	// Binds tex_id, so the data goes into the frame last made or selected.
	bind();

	int count = buffer.width * buffer.height;
	delete [] buffer.data;
	buffer.data = new unsigned int[count];
	memcpy(buffer.data, pixels.data, count * sizeof *buffer.data);
	// OpenGL expects bottom row first, while cube faces keep buffer order.
	if(type != TEX_DIM_CUBE) {
		invert_image(buffer.data, buffer.width, buffer.height);
	}

	upload(buffer.data, face);

	delete [] buffer.data;
	buffer.data = 0;
}

void Texture::lock(CubeMapFace face)
{
	// Any earlier locked data is discarded without being uploaded.
	delete [] buffer.data;
	buffer.data = 0;
	if(frame_tex_id.empty() || buffer.width <= 0 || buffer.height <= 0) {
		warning("Texture::lock: the texture has no pixels yet");
		return;
	}
	// The buffer has width*height pixels, matching level 0's size as last set.
	buffer.data = new unsigned int[buffer.width * buffer.height];

	bind();
	GLenum target = type == TEX_DIM_CUBE ? (GLenum)face : (GLenum)type;
	// Rows of any width are packed tightly: the pixels are four bytes each.
	glGetTexImage(target, 0, GL_BGRA, GL_UNSIGNED_BYTE, buffer.data);

	if(type != TEX_DIM_CUBE) {
		invert_image(buffer.data, buffer.width, buffer.height);
	}
}

void Texture::unlock(CubeMapFace face)
{
	if(!buffer.data) return;

	bind();
	if(type != TEX_DIM_CUBE) {
		invert_image(buffer.data, buffer.width, buffer.height);
	}
	upload(buffer.data, face);

	delete [] buffer.data;
	buffer.data = 0;
}

void invert_image(unsigned int *pixels, int width, int height)
{
	// A single row has nothing to swap with.
	if(width <= 0 || height <= 1) return;

	unsigned int *tmp = new unsigned int[width];
	size_t row_bytes = width * sizeof *pixels;
	// Rows 0 and height-1 swap first. With height 5, rows 0↔4 and 1↔3 swap, and row 2 stays.
	for(int r = 0; r < height / 2; r++) {
		unsigned int *top = pixels + r * width;
		unsigned int *bottom = pixels + (height - 1 - r) * width;
		memcpy(tmp, top, row_bytes);
		memcpy(top, bottom, row_bytes);
		memcpy(bottom, tmp, row_bytes);
	}
	delete [] tmp;
}
