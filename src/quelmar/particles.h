// Particle systems: emitter nodes that spawn textured, coloured particles at
// a random rate, move them in fixed steps under gravity and friction, fade
// their colour and size over their lifetime and draw them as point sprites
// or, without them, as camera-facing quads.
//
// Every system runs on the process-wide particle clock (psys::
// set_global_time), which the scene or part sets before updating its
// systems. Particles live in world space: once born they no longer follow
// the emitter. Velocities are in units per update step, so motion depends
// on the update interval, not on the frame rate.
//
// Drawing needs the GL context current; updating does not.
#ifndef QUELMAR_PARTICLES_H_
#define QUELMAR_PARTICLES_H_

#include <vector>

#include "gfx/color.h"
#include "math/vector.h"
#include "quelmar/psys_params.h"
#include "quelmar/xform_node.h"

class Texture;

namespace psys {

// Sets the particle clock to msec / 1000 seconds.
void set_global_time(unsigned long msec);
// The particle clock in seconds.
float get_global_time();

}  // namespace psys

// Stored as an integer (fixed to int, so any number is a valid value);
// billboards (1) are the only kind that spawns.
enum ParticleType : int {
	PTYPE_BILLBOARD = 1
};

class Particle : public XFormNode {
public:
	Vector3 velocity;        // units per update step
	float friction;          // velocity factor per step
	float size;              // current
	float size_start, size_end;
	float birth_time;        // seconds on the particle clock
	float lifespan;          // seconds

	Particle();
	// Placed at pos, born now on the particle clock.
	Particle(const Vector3 &pos, const Vector3 &vel, float friction, float lifespan);

	// True while the particle's age is below its lifespan.
	virtual bool alive() const;
	// One integration step: velocity = (velocity + ext_force) · friction,
	// then the particle moves by it. Nothing once its life is over.
	virtual void update(const Vector3 &ext_force);
	virtual void draw() const = 0;
};

class BillboardParticle : public Particle {
public:
	Texture *texture;        // not owned
	Color start_color, end_color;
	float rot;               // radians per second
	float start_angle;       // radians
	Color color;             // current
	float angle;             // current, radians

	BillboardParticle();

	// A step, then colour, size and angle for the particle's age.
	void update(const Vector3 &ext_force) override;
	// One point into the system's batch, a point of its own or a quad,
	// as the drawing system decided.
	void draw() const override;
};

class ParticleSystem : public Particle {
public:
	float update_interval;   // seconds per integration step
	bool enabled;            // false after a failed load: update and draw do nothing
	bool no_psprites;        // the hardware has no point sprites
	std::vector<Particle*> particle_list;  // owned, oldest first
	ParticleSysParams psys_params;
	ParticleType ptype;
	float fraction;          // carried fractional birth count
	float prev_update;       // seconds; negative: never updated
	Vector3 prev_pos;        // emitter position at the previous update
	Vector3 pos;             // emitter position at the last update
	float global_angle;      // texture angle shared by non-volatile particles
	float halo_angle;

	// A system with default parameters, loaded from the description file
	// when fname is non-null. A file that cannot be read is logged and
	// leaves the system disabled.
	explicit ParticleSystem(const char *fname = 0);
	~ParticleSystem() override;

	ParticleSystem(const ParticleSystem &) = delete;
	ParticleSystem &operator=(const ParticleSystem &) = delete;

	// Destroys every particle; the next update starts afresh.
	virtual void reset();
	virtual void set_update_interval(float seconds);
	// Copies the whole record.
	virtual void set_params(const ParticleSysParams &psp);
	// The system's own record, for adjusting in place.
	virtual ParticleSysParams *get_params();
	virtual void set_particle_type(ParticleType type);

	// Advances the system to the particle clock: spawns along the path the
	// emitter covered since the last update, steps every particle and
	// removes the dead. The argument is not used: particles fall under the
	// system's own gravity.
	void update(const Vector3 &ext_force = Vector3()) override;
	// Draws the particles and the halo with the current camera.
	void draw() const override;

private:
	void spawn(int count, float now, const Quaternion &rot, const Vector3 &scale);
	void draw_particles() const;
	void draw_halo() const;
};

#endif  // QUELMAR_PARTICLES_H_
