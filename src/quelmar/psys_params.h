// The description of a particle system and the reader of its description
// files (".psys"). A description file holds one "key: value" line per
// setting; '#' starts a comment and blanks are ignored everywhere:
//
//   tex: data/img/flame.png      # particle texture (through the texture manager)
//   birth-rate: 140              # particles per second ...
//   birth-rate-r: 30             # ... and the width of its random spread
//   shoot: 0,0.25,0              # initial velocity per update step (x, y, z)
//   color_start: 1,0.75,0.3,0.8  # r, g, b, a; missing components are 0
//
// Keys: "psize", "psize-r", "psize_end", "life", "life-r", "birth-rate",
// "birth-rate-r", "grav", "shoot", "shoot-r", "friction", "spawn_off",
// "spawn_off-r", "spawn_offset_curve", "tex", "color", "color_start",
// "color_end", "rot", "glob_rot", "blend_src", "blend_dest", "halo",
// "halo_color", "halo_size", "halo_size-r", "halo_rot", "big_particles".
// Unknown keys are skipped; a key given twice takes its last value.
#ifndef QUELMAR_PSYS_PARAMS_H_
#define QUELMAR_PSYS_PARAMS_H_

#include <memory>

#include "gfx/color.h"
#include "math/vector.h"
#include "quelmar/fuzzy.h"
#include "quelmar/render_state.h"

class Curve;
class Texture;

struct ParticleSysParams {
	Fuzzy size;                  // start size: point-sprite pixels, or hundredths of a unit for quads
	float size_end = -1.0f;      // negative: particles keep their start size
	Fuzzy life;                  // seconds
	Fuzzy birth_rate;            // particles per second
	Vector3 gravity;             // added to the velocity every step
	FuzzyVec3 shoot;             // initial velocity, units per step
	float friction = 0.95f;      // velocity factor per step
	FuzzyVec3 spawn_offset;      // from the emitter
	// Loaded with the description and shared by every copy of it (each
	// system that is given these parameters); freed with the last one.
	std::shared_ptr<const Curve> spawn_offset_curve;
	Fuzzy spawn_offset_curve_area = Fuzzy(0.5f, 1.0f);  // curve parameter
	Texture *texture = 0;        // owned by the texture manager
	Color start_color = Color(1.0f, 1.0f, 1.0f, 1.0f);
	Color end_color = Color(1.0f, 1.0f, 1.0f, 1.0f);
	float rot = 0.0f;            // radians per second of each particle's texture
	float glob_rot = 0.0f;       // radians per second of the system's texture angle
	BlendingFactor src_blend = BLEND_SRC_ALPHA;
	BlendingFactor dest_blend = BLEND_ONE;
	Texture *halo = 0;           // owned by the texture manager
	Color halo_color = Color(1.0f, 1.0f, 1.0f, 1.0f);
	Fuzzy halo_size;             // hundredths of a unit
	float halo_rot = 0.0f;       // radians per second
	bool big_particles = false;  // quads even where point sprites exist
};

namespace psys {

// Reads a description file into *psp, changing only the fields whose keys
// the file gives, except shoot and spawn_offset, which every successful
// load rewrites (a file without those keys sets them to zero). Missing
// textures and curves and invalid values are logged and leave their field
// as it was. Returns false, with *psp untouched, only when the file cannot
// be read. Leaves the configuration reader set to ':' and '#'.
bool load_particle_sys_params(const char *fname, ParticleSysParams *psp);

}  // namespace psys

#endif  // QUELMAR_PSYS_PARAMS_H_
