/*
 * Hands finished frames to the sink either through a ring of pixel pack buffers or through one
 * direct read into memory. open picks the mode and sizes the storage, read queues frames, flush
 * delivers those left, oldest first, and close frees the buffers; next and pending tie these
 * together.
 */
#include "readback.h"

#include <string.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include "quelmar/glext.h"

namespace {

bool have_pixel_buffers()
{
	const char *ext = (const char *)glGetString(GL_EXTENSIONS);
	return ext && strstr(ext, "GL_ARB_pixel_buffer_object") && glext::glGenBuffers &&
		glext::glBindBuffer && glext::glBufferData && glext::glMapBuffer && glext::glUnmapBuffer;
}

}  // namespace

Readback::~Readback()
{
	// The context may be gone by now; close() is the caller's to call.
}

void Readback::open(int w, int h, int ring_size, Sink s)
{
	width = w;
	height = h;
	sink = s;
	next = pending = 0;
	pbo.clear();
	direct.clear();
	size_t bytes = (size_t)w * h * 4;
	// Rings under two slots, or a context lacking the extension or any of its entry points, fall
	// back to direct reads.
	if(ring_size >= 2 && have_pixel_buffers()) {
		pbo.resize(ring_size);
		glext::glGenBuffers(ring_size, pbo.data());
		for(unsigned int id : pbo) {
			glext::glBindBuffer(GL_PIXEL_PACK_BUFFER_ARB, id);
			glext::glBufferData(GL_PIXEL_PACK_BUFFER_ARB, bytes, 0, GL_STREAM_READ_ARB);
		}
		glext::glBindBuffer(GL_PIXEL_PACK_BUFFER_ARB, 0);
	} else {
		direct.resize((size_t)w * h);
	}
}

bool Readback::read()
{
	// Four-byte BGRA pixels keep every row a multiple of four bytes, so this alignment adds no row
	// padding.
	glPixelStorei(GL_PACK_ALIGNMENT, 4);
	if(pbo.empty()) {
		glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, direct.data());
		return sink(direct.data());
	}
	// The slot about to be reused holds the oldest frame: hand it on first.
	if(pending == pbo.size()) {
		// With three slots, frames 1 to 3 fill slots 0 to 2 and next comes round to 0, so the
		// fourth read first delivers frame 1 from slot 0.
		if(!deliver(next)) return false;
		pending--;
	}
	glext::glBindBuffer(GL_PIXEL_PACK_BUFFER_ARB, pbo[next]);
	// With a pack buffer bound, the last argument is an offset into it, not a pointer.
	glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, 0);
	glext::glBindBuffer(GL_PIXEL_PACK_BUFFER_ARB, 0);
	next = (next + 1) % pbo.size();
	pending++;
	return true;
}

bool Readback::flush()
{
	for(; pending > 0; pending--) {
		// The oldest undelivered frame lies pending slots behind next; in direct mode pending
		// stays 0, so the modulo never runs.
		size_t slot = (next + pbo.size() - pending) % pbo.size();
		if(!deliver(slot)) return false;
	}
	return true;
}

bool Readback::deliver(size_t slot)
{
	glext::glBindBuffer(GL_PIXEL_PACK_BUFFER_ARB, pbo[slot]);
	const uint32_t *pixels = (const uint32_t *)glext::glMapBuffer(GL_PIXEL_PACK_BUFFER_ARB, GL_READ_ONLY_ARB);
	bool ok = pixels && sink(pixels);
	if(pixels) glext::glUnmapBuffer(GL_PIXEL_PACK_BUFFER_ARB);
	glext::glBindBuffer(GL_PIXEL_PACK_BUFFER_ARB, 0);
	return ok;
}

void Readback::close()
{
	if(!pbo.empty()) {
		glext::glDeleteBuffers((int)pbo.size(), pbo.data());
		pbo.clear();
	}
	pending = 0;
}
