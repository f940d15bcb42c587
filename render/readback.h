// Reading finished frames back from the frame buffer without stalling on
// each one: a frame is read into the next pixel buffer object of a small
// ring, and its pixels are handed on only when the ring comes round to it
// again, by which time the copy has long finished. Without pixel buffer
// objects every frame is read directly and handed on at once.
#ifndef RENDER_READBACK_H_
#define RENDER_READBACK_H_

#include <stdint.h>

#include <functional>
#include <vector>

class Readback {
public:
	// Receives the pixels of a frame (BGRA, bottom row first), in the order
	// the frames were read; false stops further delivery.
	typedef std::function<bool(const uint32_t *pixels)> Sink;

	Readback() = default;
	~Readback();
	Readback(const Readback &) = delete;
	Readback &operator=(const Readback &) = delete;

	// Needs the OpenGL context. ring_size frames are in flight at most.
	void open(int width, int height, int ring_size, Sink sink);
	// Starts reading the frame now in the back buffer; may hand on an
	// earlier frame. False when the sink refused a frame.
	bool read();
	// Hands on every frame still in the ring. False when the sink refused one.
	bool flush();
	// Frees the buffer objects (needs the OpenGL context).
	void close();

	bool uses_buffer_objects() const { return !pbo.empty(); }

private:
	int width = 0, height = 0;
	Sink sink;
	std::vector<unsigned int> pbo;   // the ring, empty when reading directly
	std::vector<uint32_t> direct;    // the frame when reading directly
	size_t next = 0;                 // ring slot of the next read
	size_t pending = 0;              // frames read and not yet handed on

	bool deliver(size_t slot);
};

#endif  // RENDER_READBACK_H_
