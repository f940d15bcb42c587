// The metaball box: an orange, outlined blob of four metaballs that slides
// in towards the camera, turns slowly and, once the tunnel before it has run
// out, swells out towards the walls of an invisible cube. The blob is the
// isosurface of a scalar field extracted afresh every frame; its sources
// follow the keyframed paths of four spheres of the part's 3DS scene.
#ifndef P_BOX_H_
#define P_BOX_H_

#include "dsys/scene_part.h"
#include "sync/part_tracks.h"
#include "math/vector.h"

class BoxPart : public dsys::ScenePart {
public:
	// Loads "data/geom/cube-traj.3ds", builds the field, the blob and its
	// GPU program ("sdr/phong_v.glsl", "sdr/phong_p.glsl") with the cel
	// ramp "data/img/cont_cel_pal.png". A scene lacking the spheres, the box
	// or a camera, or a program that cannot be built, ends the program with
	// status 1 after an error naming the file.
	BoxPart();
	~BoxPart() override;

protected:
	void draw_part() override;

private:
	PartTracks tracks;
};

// The field the blob is the isosurface of (at 0.8): the four sources'
// inverse-square terms plus the six walls weighted by the current wall
// weight. t is not used.
float eval_func(const Vector3 &p, float t);

// One field source: its centre and strength (the sphere's radius).
struct MetaSource {
	Vector3 pos;
	float energy;
};

// The field of count sources and six inverse-square walls at ±6.75 on each
// axis, the walls weighted by walls (0 to 1).
float metaball_field(const Vector3 &p, const MetaSource *src, int count, float walls);

const float BOX_WALL_DIST = 6.75f;  // the walls, just outside the grid's ±5.65

// Four sources laid out a coordinate at a time, for metaball_field4.
struct MetaSources4 {
	alignas(16) float x[4];
	alignas(16) float y[4];
	alignas(16) float z[4];
	alignas(16) float energy[4];
};

MetaSources4 pack_sources(const MetaSource *src);

// metaball_field of four sources, to the last bit, computed four terms at
// a time: the field is evaluated some forty thousand times a frame.
float metaball_field4(const Vector3 &p, const MetaSources4 &src, float walls);

// The blob's behaviour as functions of the part's time s in seconds.

// 0.5 + 0.5 sin(s / 2): drives the shader's "foo" and the outline.
float box_pulse(float s);
// The weight of the walls: 0 until half a second after the tunnel's end
// (8.5 s), rising to 1 over the next two seconds.
float box_wall_weight(float s);
// The share of the spheres' paths the sources follow: 0.8 with the walls
// off, exactly 1 with them fully on.
float box_path_scale(float walls);
// The outline's width in pixels: 8 at the pulse's low, 0 at its high.
float box_outline_width(float s);
// Where the blob is: sliding in from (0, 0, -50) to the origin over the
// first two seconds, then staying there.
Vector3 box_blob_position(float s);
// The angle (radians) the blob has turned about x and then y.
float box_blob_angle(float s);

#endif  // P_BOX_H_
