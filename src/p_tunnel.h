// The tunnel: forty translucent textured squares stacked in depth and
// added onto the screen, flying towards the viewer along a bending path.
// For tunnel_duration seconds new squares keep appearing at the far end;
// after that the stream stops and the last squares pass the camera.
#ifndef P_TUNNEL_H_
#define P_TUNNEL_H_

#include "dsys/scene_part.h"
#include "sync/part_tracks.h"
#include "math/vector.h"
#include "quelmar/reduced_draw.h"

class Texture;

class TunnelPart : public dsys::ScenePart {
public:
	// Builds the scene, the square, its GPU program ("sdr/tunnel_v.glsl",
	// "sdr/tunnel_p.glsl") and texture ("data/img/04.png"). A program that
	// cannot be built ends the program after an error naming the files.
	TunnelPart();
	~TunnelPart() override;

protected:
	void draw_part() override;

private:
	ReducedDraw reduced_draw;
	PartTracks tracks;
	// The square's picture, and the upload of it that the square's open
	// middle was last fitted to.
	Texture *square_tex = 0;
	unsigned int fitted_generation = 0;

	// Leaves out as much of the square's middle as its picture leaves
	// see-through, once for each picture it is given.
	void fit_square_to_picture();
};

// Seconds of endless streaming before the tunnel runs out. The box part
// times its walls by it too.
extern const float tunnel_duration;

const int TUNNEL_SQUARES = 40;
const float TUNNEL_SPACING = 15.0f;    // depth between neighbouring squares
const float TUNNEL_FARTHEST = 600.0f;  // depth of the far end

// How far out from the middle of a picture of w by h pixels (0xAARRGGBB)
// it adds nothing, as a share of its half-size: every texel that a
// filtered read inside the centred rectangle of that share can reach has
// alpha zero. 1 for a picture with no alpha at all, 0 when the middle
// itself shows; the tunnel does not draw that middle of its squares.
float clear_middle_share(const unsigned int *pixels, int w, int h);

// How far the stream has moved at s seconds, in units of depth: negative
// and wrapping every 0.15 seconds before tunnel_duration, growing at 100
// units per second after it.
float tunnel_offset(float s);
// The depth of square i (0 the farthest) at s seconds; 15 to 615 before
// tunnel_duration, 0 or less for every square from 14 seconds on.
float tunnel_depth(int i, float s);
// The centre of the square at that depth at s seconds: the path bends more
// the deeper it goes, so the opening stays in front of the camera while the
// far end sways.
Vector3 tunnel_square_pos(float depth, float s);
// The program's "t" for a square at that depth.
float tunnel_shader_time(float depth, float s);

#endif  // P_TUNNEL_H_
