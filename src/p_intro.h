// The intro: the demo's logo, a curve drawn as a glowing green stroke of
// which only a short window is lit, running along the whole logo every 1.8
// seconds. For the first ten seconds a vertical wave bends the logo and
// fades out. The scene holds only the camera and the light; the stroke is
// drawn by the part itself.
#ifndef P_INTRO_H_
#define P_INTRO_H_

#include "dsys/scene_part.h"
#include "sync/part_tracks.h"
#include "math/vector.h"

class IntroPart : public dsys::ScenePart {
public:
	// Builds the scene and the logo stroke from "data/curves/qtrz.curve";
	// a missing or malformed curve file ends the program (the curve loader
	// logs why).
	IntroPart();
	~IntroPart() override;

protected:
	void draw_part() override;

private:
	PartTracks tracks;
};

// The lit part of the logo, in curve parameters.
struct StrokeWindow {
	float start, end;
};

// The window lit at local time msec: a fifth of the curve, starting at
// (msec mod 1800) / 1800; its end stops at 0.999, so near the end of each
// cycle the window shrinks into the curve's end before it restarts at 0.
StrokeWindow intro_stroke_window(unsigned long msec);

// A logo point bent by the wave at t seconds. The wave's height and offset
// blend towards 1 over the first ten seconds, after which every point is
// simply lifted by one unit.
Vector3 intro_wave(const Vector3 &p, float t);

#endif  // P_INTRO_H_
