// The cylinder: an open, metallic, environment-mapped cylinder that rises
// into view over three seconds and keeps writhing: every frame each vertex
// is twisted about the axis and pushed in or out by amounts that vary with
// its height, its angle around the axis and the time.
#ifndef P_CYL_H_
#define P_CYL_H_

#include "dsys/scene_part.h"
#include "sync/part_tracks.h"
#include "math/vector.h"

class CylPart : public dsys::ScenePart {
public:
	// Builds the scene, the cylinder with its textures ("data/img/metal.jpg",
	// "data/img/refmap2.png") and its GPU program ("sdr/cyl_v.glsl",
	// "sdr/cyl_p.glsl"). A missing texture or a program that cannot be
	// built ends the program after an error naming the files.
	CylPart();
	~CylPart() override;

protected:
	void draw_part() override;

private:
	PartTracks tracks;
};

// The cylinder's height at s seconds: from -60 it rises to 25 over three
// seconds and stays there.
float cyl_height(float s);

// The deformation of one vertex.
struct CylWarp {
	float r;      // 0.3 to 1.05, from the height and the time
	float k;      // the radial factor, r to 2 r
	float theta;  // the twist about the axis, radians
};

// The deformation at s seconds of the vertex whose rest position is o.
CylWarp cyl_warp(const Vector3 &o, float s);

// cyl_warp in parts, for deforming many vertices at once: what depends on
// the time alone, what every vertex of one height shares, and what each
// vertex's own direction adds. cyl_warp is made of these.
struct CylTime {
	explicit CylTime(float s);
	float s;
	float sin_s;
	double cos_half_s, sin_half_s, sin_quarter_s;
	float sin_third_s, cos_s;
	double phi_scale;
};
struct CylRowWarp {
	float r;
	float theta;
};
CylRowWarp cyl_row_warp(float y, const CylTime &ct);
// The angle between o's direction and +z.
double cyl_phi(const Vector3 &o);
// The radial factor k of a vertex at angle phi in a ring of radius factor r.
float cyl_radial(float r, double phi, const CylTime &ct);
// The rest position o deformed for s seconds: turned about the y axis by
// the twist, its distance from the axis scaled by k, its height kept.
Vector3 cyl_deform(const Vector3 &o, float s);

#endif  // P_CYL_H_
