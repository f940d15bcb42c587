// The colour buffer or a texture read back, addressed as a viewer sees
// it: column x from the left, row y from the top. Colours are 0xRRGGBB.
#ifndef TEST_SUPPORT_FRAME_PIXELS_H_
#define TEST_SUPPORT_FRAME_PIXELS_H_

#include <stdint.h>

#include <vector>

class Texture;

struct FramePixels {
	int width, height;
	std::vector<uint32_t> argb;   // 0xAARRGGBB, bottom row first as OpenGL keeps them

	uint32_t rgb(int x, int y) const { return argb[(height - 1 - y) * width + x] & 0xffffff; }
	// Pixels of the rectangle [x0, x1) x [y0, y1) whose colour is rgb.
	int count(uint32_t rgb, int x0, int y0, int x1, int y1) const;
	int count(uint32_t rgb) const { return count(rgb, 0, 0, width, height); }
};

// The whole window, from the buffer being drawn.
FramePixels read_frame();
// Level 0 of a 2D texture or of a cube-map face (target GL_TEXTURE_2D or
// the face's own target).
FramePixels read_texture(const Texture *tex, unsigned int target);

#endif  // TEST_SUPPORT_FRAME_PIXELS_H_
