/*
 * Moves frames between the drawing thread and one writer thread through a fixed set of buffers
 * named by slot number. A slot is either free, queued, or being filled or written. push takes a
 * free slot under the lock, copies the frame outside it, and queues the slot. run takes slots in
 * order, calls the writer outside the lock, and returns each slot to the free list. One condition
 * variable wakes both sides, and finish sets closing and joins the thread.
 */
#include "frame_queue.h"

#include <string.h>

FrameQueue::~FrameQueue()
{
	finish();
}

void FrameQueue::start(size_t pixel_count, int slots, Writer w)
{
	// A second start first ends the running thread, so the buffers are not replaced under it.
	finish();
	writer = w;
	buffers.assign(slots, std::vector<uint32_t>(pixel_count));
	free_slots.clear();
	for(int i = 0; i < slots; i++) free_slots.push_back(i);
	queued.clear();
	closing = false;
	failed = false;
	thread = std::thread(&FrameQueue::run, this);
}

bool FrameQueue::push(const uint32_t *pixels)
{
	int slot;
	{
		std::unique_lock<std::mutex> l(lock);
		// Also wakes on failure, so a waiting push does not block forever once the writer has
		// stopped.
		changed.wait(l, [this] { return !free_slots.empty() || failed; });
		if(failed) return false;
		slot = free_slots.back();
		free_slots.pop_back();
	}
	// Copied outside the lock: the writer may go on with other buffers.
	memcpy(buffers[slot].data(), pixels, buffers[slot].size() * sizeof(uint32_t));
	{
		std::lock_guard<std::mutex> l(lock);
		queued.push_back(slot);
	}
	changed.notify_all();
	return true;
}

bool FrameQueue::finish()
{
	if(!thread.joinable()) return !failed;
	{
		std::lock_guard<std::mutex> l(lock);
		closing = true;
	}
	changed.notify_all();
	thread.join();
	return !failed;
}

void FrameQueue::run()
{
	for(;;) {
		int slot;
		{
			std::unique_lock<std::mutex> l(lock);
			changed.wait(l, [this] { return !queued.empty() || closing; });
			// The thread ends only when closing is set and the queue is empty, so finish waits for
			// every queued frame to be written.
			if(queued.empty()) return;
			slot = queued.front();
			queued.pop_front();
		}
		bool ok = writer(buffers[slot].data());
		{
			std::lock_guard<std::mutex> l(lock);
			free_slots.push_back(slot);
			if(!ok) {
				failed = true;
				// After a failure the frames still queued are dropped and never written.
				queued.clear();
			}
		}
		changed.notify_all();
		if(!ok) return;
	}
}
