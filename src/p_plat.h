// The platforms: floating rock platforms inside a sky box, seen from a
// camera at the origin that keeps its eye on a sphere hopping from platform
// to platform, with a fire burning in a bowl and red sparks thrown off an
// emitter that swings around high above.
#ifndef P_PLAT_H_
#define P_PLAT_H_

#include "dsys/scene_part.h"
#include "sync/part_tracks.h"

class XFormNode;

class PlatPart : public dsys::ScenePart {
public:
	// Loads "data/geom/6plat.3ds", adds the sky box, the fire
	// ("data/psys/fire.psys") and the sparks ("data/psys/red.psys"), aims
	// the camera at "Sphere01" and shades the material "01 - Default" with
	// "sdr/phong_v.glsl" and "sdr/phong2_p.glsl". A scene lacking its
	// camera or "Sphere01", a missing particle description or a program
	// that cannot be built ends the program with status 1 after an error
	// naming the file.
	PlatPart();
	// Deletes the particle systems, then the scene.
	~PlatPart() override;
	// The fire and the sparks run on to local time t.
	void advance(unsigned long t) override;

protected:
	void draw_part() override;

private:
	PartTracks tracks;
};

// Gives node the sparks' swing: offsets of 100 sin t along x, 75 cos 1.5t
// along z and 20 sin 1.8t along y, t in seconds of the node's time.
void add_spark_swing(XFormNode *node);

#endif  // P_PLAT_H_
