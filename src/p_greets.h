// The greetings: the animated fly-through "data/geom/flygreets.3ds" played
// at half speed inside a sky box, seen from the origin by a camera whose
// gaze follows the scene's "Sphere01"; the lettering (material
// "03 - Default") is shaded by "sdr/teapot_v.glsl" and "sdr/teapot_p.glsl".
#ifndef P_GREETS_H_
#define P_GREETS_H_

#include "dsys/scene_part.h"
#include "sync/part_tracks.h"

class GreetsPart : public dsys::ScenePart {
public:
	// Loads the scene, builds the sky box and the lettering's program. A
	// scene that cannot be loaded, lacks its camera or "Sphere01", or a
	// program that cannot be built ends the program after an error naming
	// what is missing.
	GreetsPart();
	~GreetsPart() override;

protected:
	void draw_part() override;

private:
	PartTracks tracks;
};

// The scene time for a local time of the part: half of it, in whole
// milliseconds (3001 gives 1500).
unsigned long greets_scene_time(unsigned long local_msec);

#endif  // P_GREETS_H_
