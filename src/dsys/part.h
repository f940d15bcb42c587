// A part: one self-contained piece of the show, started and stopped by the
// demo script and drawn every frame while it runs. A part has its own clock,
// restarted at 0 by every start, and draws either to the screen or into one
// of the demo system's render-target textures (dsys.h).
//
// A frame of a part is pre_draw (switch to the render target, clear when
// asked, compute the local time), draw_part (the concrete part's drawing)
// and post_draw (copy into the render target, turn the lights off).
#ifndef DSYS_PART_H_
#define DSYS_PART_H_

namespace dsys {

// Where a part draws: one of the four render-target textures dsys::tex[0]
// to dsys::tex[3], or the frame buffer.
enum RenderTarget {
	RT_TEX0 = 0,
	RT_TEX1 = 1,
	RT_TEX2 = 2,
	RT_TEX3 = 3,
	RT_FB = 4
};

class Part {
public:
	// Copies the name; a null name makes a part that cannot be registered.
	explicit Part(const char *name);
	// Also takes the part out of the demo system's tables, so they never
	// hold a dangling pointer.
	virtual ~Part();

	Part(const Part &) = delete;
	Part &operator=(const Part &) = delete;

	virtual void set_clear(bool enable);
	// Restarts the local clock at the current demo time.
	virtual void start();
	// Nothing in the base class.
	virtual void stop();
	virtual void set_target(RenderTarget target);
	// One frame: pre_draw, draw_part, post_draw.
	virtual void update_graphics();
	// Runs what the part simulates (particles) on to local time t without
	// drawing, as frames at t would; nothing in the base class. A seek
	// gives a part its past through this.
	virtual void advance(unsigned long t);
	// The local time at demo time t (0 before the part's start).
	unsigned long local_time(unsigned long t) const { return t > start_time ? t - start_time : 0; }

	// Stores a copy of name (null clears it). Re-register the part
	// (dsys::remove_part, dsys::add_part) when it is in the part table.
	void set_name(const char *name);
	// Null for a nameless part.
	const char *get_name() const { return name; }
	RenderTarget get_target() const { return target; }
	bool get_clear() const { return clear; }

	// The rectangle of the frame (x, y from the lower left, width, height,
	// in pixels) that the last draw_part may have drawn on, or false when
	// the part cannot tell, as in the base class.
	virtual bool drawn_area(int *rect) const;

	// Whether the part drawn after this one in the frame clears the frame
	// first: a part that clears and draws into a render target then leaves
	// nothing on the frame that shows, and may draw straight into the
	// target. Set by the demo system before every frame of the part.
	void set_frame_cleared_next(bool cleared) { frame_cleared_next = cleared; }

	// By name, byte-wise; a part without a name sorts first.
	bool operator<(const Part &other) const;

protected:
	char *name;
	unsigned long start_time;  // demo time of the last start
	unsigned long time;        // local time of the current frame
	RenderTarget target;       // RT_FB at construction
	bool clear;                // clear colour, depth and stencil before drawing
	bool frame_cleared_next;   // see set_frame_cleared_next

	virtual void pre_draw();
	// Draws the part at its local time.
	virtual void draw_part() = 0;
	virtual void post_draw();
};

}  // namespace dsys

#endif  // DSYS_PART_H_
