// Finished frames handed from the drawing thread to a writer thread, so
// that drawing the next frame overlaps writing this one (to the encoder,
// which works in threads of its own). A few frame buffers go round: the
// drawing thread waits only when all of them are still being written.
#ifndef RENDER_FRAME_QUEUE_H_
#define RENDER_FRAME_QUEUE_H_

#include <stdint.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class FrameQueue {
public:
	// The writer: called on the writer thread with each frame in order;
	// false stops the writing (the failure is reported by push and finish).
	typedef std::function<bool(const uint32_t *pixels)> Writer;

	FrameQueue() = default;
	~FrameQueue();
	FrameQueue(const FrameQueue &) = delete;
	FrameQueue &operator=(const FrameQueue &) = delete;

	// Starts the writer thread with slots buffers of pixel_count pixels.
	void start(size_t pixel_count, int slots, Writer writer);
	// Copies a frame into a free buffer and queues it, waiting while none
	// is free. False once the writer has failed.
	bool push(const uint32_t *pixels);
	// Waits until every queued frame is written and ends the thread. False
	// when the writer failed. Nothing happens without start.
	bool finish();

private:
	std::vector<std::vector<uint32_t>> buffers;
	std::vector<int> free_slots;
	std::deque<int> queued;
	std::mutex lock;
	std::condition_variable changed;
	std::thread thread;
	Writer writer;
	bool closing = false;
	bool failed = false;

	void run();
};

#endif  // RENDER_FRAME_QUEUE_H_
