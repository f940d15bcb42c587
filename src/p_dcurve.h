// The design curves: two groups of ten glowing blue strands, one on each
// side of the screen, each strand one of two design curves stretched,
// bent into a wave, tilted and offset by its own fixed random parameters.
// The strands grow to full length over five seconds, fade in over the
// first two and fade out from the eighth to the tenth.
#ifndef P_DCURVE_H_
#define P_DCURVE_H_

#include "dsys/scene_part.h"
#include "sync/part_tracks.h"
#include "math/vector.h"

class BaseCamera;

class DCurvePart : public dsys::ScenePart {
public:
	// Builds the scene and the strokes of "data/curves/design00" and
	// "data/curves/design01"; a missing or malformed curve file ends the
	// program after "PAPARIA!" on standard output (the curve loader logs
	// why).
	DCurvePart();
	~DCurvePart() override;

protected:
	void draw_part() override;

private:
	PartTracks tracks;
};

const int DCURVE_STRANDS = 10;  // strands per curve

// One strand's random parameters.
struct DCurveStrand {
	float offset;  // vertical offset, 0 to 200
	float mult;    // wave and stretch, -1 to 1
};

// The brightness of the strands at t seconds: 0 to 1 over the first two
// seconds, 1 until the eighth, down to 0 at the tenth.
float dcurve_fade(float t);
// The drawn length of every strand at t seconds, as a curve parameter.
float dcurve_growth(float t);
// The strands of both curves, the first curve's ten first. They come from
// the random generator seeded with 0, so every call yields the same ones
// (and leaves the generator reseeded).
void dcurve_strands(DCurveStrand strands[2 * DCURVE_STRANDS]);
// How much further than on a 4:3 frame a frame of frame_aspect reaches to
// each side, in world units on the strands' plane, seen through cam; 0 for
// frames no wider than 4:3 and without a camera.
float dcurve_extra_half_width(const BaseCamera *cam, float frame_aspect);
// A curve point placed as a strand of the group at xoffset at t seconds.
Vector3 dcurve_strand_xform(const Vector3 &p, float t, float xoffset, const DCurveStrand &strand);

// dcurve_strand_xform for one strand at one time, with everything that does
// not depend on the point worked out once: a strand has hundreds of them.
class DCurveStrandXform {
public:
	DCurveStrandXform(float t, float xoffset, const DCurveStrand &strand);
	Vector3 operator()(const Vector3 &p) const;

private:
	float cos_turn, sin_turn;  // the turn about z
	float sx;                  // the x scale
	float wave;                // the phase of the y scale's wave
	float y_growth;            // the y scale's part that grows with time
	float z_scale;
	float group_x, strand_y;   // where the strand goes
};

#endif  // P_DCURVE_H_
