// Parts drawn at a local time of the test's choosing, and the pixel
// predicates the part tests judge the frames by.
#ifndef TEST_SUPPORT_PART_DRIVER_H_
#define TEST_SUPPORT_PART_DRIVER_H_

#include <stdint.h>

#include "frame_pixels.h"
#include "gfx/color.h"
#include "quelmar/draw.h"
#include "quelmar/scene.h"

// A part drawn at a local time of the test's choosing, on a cleared frame.
template <class P>
class Driven : public P {
public:
	void draw_at(unsigned long msec)
	{
		start_frame(msec);
		this->draw_part();
		this->post_draw();
	}
	// The part's scene alone, without what the part draws over it (scene
	// parts only).
	void draw_scene_at(unsigned long msec)
	{
		start_frame(msec);
		this->scene->render(msec);
		this->post_draw();
	}
	Scene *scene_of() { return this->scene; }

private:
	void start_frame(unsigned long msec)
	{
		clear(Color(0, 0, 0, 1));
		clear_zbuffer_stencil(1.0f, 0);
		this->time = msec;
	}
};

inline int red(uint32_t c) { return (c >> 16) & 0xff; }
inline int green(uint32_t c) { return (c >> 8) & 0xff; }
inline int blue(uint32_t c) { return c & 0xff; }

// Pixels of the rectangle [x0, x1) x [y0, y1) (rows from the top) that
// pass pred.
template <class Pred>
int count_if(const FramePixels &fp, Pred pred, int x0, int y0, int x1, int y1)
{
	int n = 0;
	for(int y = y0; y < y1; y++) {
		for(int x = x0; x < x1; x++) {
			if(pred(fp.rgb(x, y))) n++;
		}
	}
	return n;
}
template <class Pred>
int count_if(const FramePixels &fp, Pred pred)
{
	return count_if(fp, pred, 0, 0, fp.width, fp.height);
}

// Anything brighter than the black the frames are cleared to.
bool lit(uint32_t c);
// The missing-texture placeholder's bands are pure red.
bool placeholder_red(uint32_t c);

// With VENDRA_TEST_FRAMES set to a directory, saves the frame there as
// name.ppm, so the frames a test looks at can be looked at by eye too.
void keep_frame(const FramePixels &fp, const char *name);

#endif  // TEST_SUPPORT_PART_DRIVER_H_
