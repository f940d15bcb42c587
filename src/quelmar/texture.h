// GPU textures: one-dimensional, two-dimensional and cube maps, each with
// one or more animation frames (one OpenGL texture name per frame).
//
// Pixels on the CPU side are 32-bit 0xAARRGGBB values, top row first, the
// packing of the image files. Every transfer to and from OpenGL keeps that
// packing; rows of 1D and 2D textures are flipped on the way (OpenGL keeps
// them bottom row first), while cube-map faces are stored in the buffer's
// own row order, which is what cube-map lookups expect.
//
// A Texture's OpenGL names are deleted by the texture manager at shutdown
// (delete_texture in texman.h), not by its destructor.
//
// All operations need the GL context current and run on the main thread.
#ifndef QUELMAR_TEXTURE_H_
#define QUELMAR_TEXTURE_H_

#include <vector>

// A plain pixel buffer that owns its array.
template <class T>
struct Buffer {
	T *data;     // width x height values, null when empty
	int width;
	int height;
	int pitch;   // bytes per row; set only by the placeholder generator

	Buffer() : data(0), width(0), height(0), pitch(0) {}
	~Buffer() { delete [] data; }

	Buffer(const Buffer &) = delete;
	Buffer &operator=(const Buffer &) = delete;
};

// The values are the OpenGL targets.
enum TextureDim {
	TEX_DIM_1D = 0x0DE0,    // GL_TEXTURE_1D; height is always 1
	TEX_DIM_2D = 0x0DE1,    // GL_TEXTURE_2D
	TEX_DIM_CUBE = 0x8513   // GL_TEXTURE_CUBE_MAP
};

// Cube-map faces in the order used everywhere: +X, -X, +Y, -Y, +Z, -Z.
// The values are the OpenGL face targets. Operations on 1D and 2D
// textures ignore the face; callers pass CUBE_FACE_PX.
enum CubeMapFace {
	CUBE_FACE_PX = 0x8515,
	CUBE_FACE_NX = 0x8516,
	CUBE_FACE_PY = 0x8517,
	CUBE_FACE_NY = 0x8518,
	CUBE_FACE_PZ = 0x8519,
	CUBE_FACE_NZ = 0x851A
};

const CubeMapFace cube_faces[6] = {
	CUBE_FACE_PX, CUBE_FACE_NX, CUBE_FACE_PY, CUBE_FACE_NY, CUBE_FACE_PZ, CUBE_FACE_NZ
};

class Texture {
public:
	// Size of the texture and, between lock and unlock, its pixels.
	Buffer<unsigned int> buffer;

	// A texture of x by y pixels (height 1 for TEX_DIM_1D) whose first frame
	// holds the placeholder image. A negative x or y (-1 by convention)
	// makes no frame and no OpenGL name until set_pixel_data.
	Texture(int x, int y, TextureDim type);
	// The same with y = size.
	Texture(int size, TextureDim type);
	~Texture() {}

	Texture(const Texture &) = delete;
	Texture &operator=(const Texture &) = delete;

	// Makes a new OpenGL name for a frame (linear filtering, clamped for
	// cube maps and repeating otherwise) and binds it; the active frame
	// index is unchanged, but tex_id is the new frame's until
	// set_active_frame.
	void add_frame();
	// The same, then uploads pixels into it (into every face of a cube map).
	void add_frame(const Buffer<unsigned int> &pixels);

	// frame must be below the number of frames: a larger one is a
	// programming error that ends the process.
	void set_active_frame(unsigned int frame);
	unsigned int get_active_frame() const { return active_frame; }
	unsigned int get_frame_count() const { return (unsigned int)frame_tex_id.size(); }

	TextureDim get_type() const { return type; }
	// The OpenGL name of the active frame, 0 before any frame exists.
	unsigned int get_tex_id() const { return tex_id; }
	// The OpenGL names of all frames, in the order added.
	const std::vector<unsigned int> &get_frame_ids() const { return frame_tex_id; }

	// Uploads level 0 of the active frame from pixels (0xAARRGGBB, top row
	// first), adopting their size; makes the first frame if there is none.
	void set_pixel_data(const Buffer<unsigned int> &pixels, CubeMapFace face = CUBE_FACE_PX);

	// Counts the uploads of pixels into the texture, so that whoever derives
	// something from its picture can tell when a reload has replaced it.
	unsigned int get_pixel_generation() const { return pixel_generation; }

	// Reads level 0 back into buffer.data (0xAARRGGBB, top row first).
	void lock(CubeMapFace face = CUBE_FACE_PX);
	// Uploads buffer.data back and frees it; nothing when not locked. A lock
	// and unlock pair leaves the texture unchanged.
	void unlock(CubeMapFace face = CUBE_FACE_PX);

private:
	std::vector<unsigned int> frame_tex_id;
	unsigned int active_frame;
	TextureDim type;
	unsigned int tex_id;
	unsigned int pixel_generation = 0;

	void bind() const;
	void upload(const unsigned int *pixels, CubeMapFace face);
};

// Swaps row r with row height - 1 - r; the middle row of an odd height
// stays.
void invert_image(unsigned int *pixels, int width, int height);

#endif  // QUELMAR_TEXTURE_H_
