// Drawing at a fraction of the frame's size. A picture whose cost lies in
// the number of pixels it touches (many translucent layers, say) can be
// drawn into a smaller picture of its own and then added onto the frame,
// scaled up with linear filtering, as demos on slow cards did.
//
// Needs the GL context current; main thread only.
#ifndef QUELMAR_REDUCED_DRAW_H_
#define QUELMAR_REDUCED_DRAW_H_

class Texture;

class ReducedDraw {
public:
	ReducedDraw() = default;
	~ReducedDraw();
	ReducedDraw(const ReducedDraw &) = delete;
	ReducedDraw &operator=(const ReducedDraw &) = delete;

	// Sends drawing to a black picture of scale times the viewport's size
	// in each direction, with a viewport to match. False, with nothing
	// changed, when scale is 1 or more or the driver lacks frame buffer
	// objects or textures of any size: the caller then draws as usual.
	bool begin(float scale);
	// Drawing goes to the frame again, in the viewport it had. Only after a
	// begin that returned true.
	void end();
	// end, then the picture is added onto the frame, stretched over that
	// whole viewport. over_black: the caller knows the frame is black
	// there, so the picture is written in place of added (the same
	// colours, without reading the frame), the frame's alpha left alone.
	void add_to_frame(bool over_black = false);

	// The smaller picture (null before the first begin).
	Texture *picture() const { return tex; }

private:
	bool make_target(int w, int h);
	void free_target();

	unsigned int fbo = 0;
	Texture *tex = 0;
	int viewport[4] = {0, 0, 0, 0};
};

#endif  // QUELMAR_REDUCED_DRAW_H_
