#include "quelmar/particles.h"

#include <limits.h>
#include <math.h>
#include <stdlib.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include "common/log.h"
#include "gfx/curves.h"
#include "math/vmath.h"
#include "quelmar/draw.h"
#include "quelmar/render_state.h"
#include "quelmar/sys_caps.h"

namespace {

float global_time;  // the particle clock, seconds

// Decided by each system's draw for its own particles.
bool use_psprites = true;
// Particles that need their own point size or texture angle: each one is
// then drawn on its own instead of in the system's single point batch.
bool volatile_particles;

// Rounds half away from zero, clamped (with room for the carry of one)
// so that absurd time gaps or rates cannot overflow the conversion.
int round_count(float x)
{
	if(x != x) return 0;
	double r = round((double)x);
	if(r > INT_MAX - 1) return INT_MAX - 1;
	if(r < -(INT_MAX - 1)) return -(INT_MAX - 1);
	return (int)r;
}

// A rotation of the texture about its centre.
Matrix4x4 texture_rotation(float angle)
{
	Matrix4x4 m;
	m.set_translation(Vector3(0.5f, 0.5f, 0.0f));
	m.rotate(Vector3(0.0f, 0.0f, angle));
	m.translate(Vector3(-0.5f, -0.5f, 0.0f));
	return m;
}

// Per channel, alpha included, and without the clamping of Color
// arithmetic in the intermediate difference.
Color lerp_color(const Color &a, const Color &b, float t)
{
	return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t,
			a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

void texture_modulates_previous()
{
	set_texture_unit_color(0, TOP_MODULATE, TARG_TEXTURE, TARG_PREV, TARG_NONE);
	set_texture_unit_alpha(0, TOP_MODULATE, TARG_TEXTURE, TARG_PREV, TARG_NONE);
}

// The size in pixels OpenGL gives a point sprite of the given size at
// eye depth z: the point parameters' distance attenuation (Mesa measures
// the distance along the eye's z axis) and the size limits, which the
// context set once.
struct PointSizeRule {
	float attenuation[3] = {1.0f, 0.0f, 0.0f};
	float min_size = 1.0f, max_size = 256.0f;

	PointSizeRule()
	{
		if(quelmar_state::sys_caps.point_params) {
			glGetFloatv(GL_POINT_DISTANCE_ATTENUATION_ARB, attenuation);
			glGetFloatv(GL_POINT_SIZE_MIN_ARB, &min_size);
			glGetFloatv(GL_POINT_SIZE_MAX_ARB, &max_size);
		}
		float range[2] = {1.0f, 256.0f};
		glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
		if(max_size > range[1]) max_size = range[1];
	}

	float pixels(float size, float z) const
	{
		float d = fabsf(z);
		float k = attenuation[0] + attenuation[1] * d + attenuation[2] * d * d;
		float px = k > 0.0f ? size / sqrtf(k) : size;
		return px < min_size ? min_size : (px > max_size ? max_size : px);
	}
};

// Volatile particles each need a point size and texture angle of their
// own, which OpenGL can change only between batches, so one point batch
// each costs a draw call per particle. Instead each becomes the square its
// point sprite would cover on the screen, placed in clip space, with its
// texture turned in its corners' coordinates, and all go in one batch.
void draw_sprite_squares(const std::vector<Particle*> &particles)
{
	GLint viewport[4];
	glGetIntegerv(GL_VIEWPORT, viewport);
	if(viewport[2] <= 0 || viewport[3] <= 0) return;
	const PointSizeRule rule;

	Matrix4x4 view = get_matrix(XFORM_VIEW);
	Matrix4x4 proj = get_matrix(XFORM_PROJECTION);

	set_matrix(XFORM_TEXTURE, Matrix4x4(), 0);
	load_xform_matrices();
	glMatrixMode(GL_PROJECTION);
	glLoadIdentity();
	glMatrixMode(GL_MODELVIEW);
	glLoadIdentity();

	// Point sprite coordinates start at the upper left corner.
	static const float corner_x[] = {-1.0f, 1.0f, 1.0f, -1.0f};
	static const float corner_y[] = {1.0f, 1.0f, -1.0f, -1.0f};
	static const float corner_s[] = {0.0f, 1.0f, 1.0f, 0.0f};
	static const float corner_t[] = {0.0f, 0.0f, 1.0f, 1.0f};

	glBegin(GL_QUADS);
	for(const Particle *base : particles) {
		const BillboardParticle *p = static_cast<const BillboardParticle*>(base);
		// OpenGL refuses point sizes of 0 and below: such a particle was
		// never drawn.
		if(p->size <= 0.0f) continue;
		Vector3 eye = p->get_position(LOCAL_PRS_TIME).transformed(view);
		Vector4 clip = Vector4(eye.x, eye.y, eye.z, 1.0f).transformed(proj);
		if(clip.w <= 0.0f) continue;

		float px = rule.pixels(p->size, eye.z);
		float half_x = px / viewport[2] * clip.w;
		float half_y = px / viewport[3] * clip.w;
		Matrix4x4 turn = texture_rotation(p->angle);

		glColor4f(p->color.r, p->color.g, p->color.b, p->color.a);
		for(int i = 0; i < 4; i++) {
			Vector3 tc = Vector3(corner_s[i], corner_t[i], 0.0f).transformed(turn);
			glTexCoord2f(tc.x, tc.y);
			glVertex4f(clip.x + corner_x[i] * half_x, clip.y + corner_y[i] * half_y, clip.z, clip.w);
		}
	}
	glEnd();

	load_xform_matrices();
}

}  // namespace

namespace psys {

void set_global_time(unsigned long msec)
{
	global_time = (float)(msec * 0.001);
}

float get_global_time()
{
	return global_time;
}

}  // namespace psys

// ---- Particle ----

Particle::Particle()
	: friction(1.0f), size(0.0f), size_start(0.0f), size_end(0.0f),
	birth_time(0.0f), lifespan(0.0f)
{
}

Particle::Particle(const Vector3 &pos, const Vector3 &vel, float friction, float lifespan)
	: velocity(vel), friction(friction), size(0.0f), size_start(0.0f), size_end(0.0f),
	birth_time(global_time), lifespan(lifespan)
{
	set_position(pos, LOCAL_PRS_TIME);
}

bool Particle::alive() const
{
	return global_time - birth_time < lifespan;
}

void Particle::update(const Vector3 &ext_force)
{
	if(global_time - birth_time > lifespan) return;
	velocity = (velocity + ext_force) * friction;
	translate(velocity, LOCAL_PRS_TIME);
}

// ---- BillboardParticle ----

BillboardParticle::BillboardParticle()
	: texture(0), start_color(1.0f, 1.0f, 1.0f, 1.0f), end_color(1.0f, 1.0f, 1.0f, 1.0f),
	rot(0.0f), start_angle(0.0f), color(1.0f, 1.0f, 1.0f, 1.0f), angle(0.0f)
{
}

void BillboardParticle::update(const Vector3 &ext_force)
{
	Particle::update(ext_force);

	float age = global_time - birth_time;
	if(age > lifespan) return;
	// A zero lifespan reaches here only at age 0: treat it as the end.
	float t = lifespan > 0.0f ? age / lifespan : 1.0f;
	color = lerp_color(start_color, end_color, t);
	size = size_start + (size_end - size_start) * t;
	angle = age * rot + start_angle;
}

void BillboardParticle::draw() const
{
	if(volatile_particles) {
		set_matrix(XFORM_TEXTURE, texture_rotation(angle), 0);
	}
	Vector3 p = get_position(LOCAL_PRS_TIME);

	if(use_psprites) {
		if(volatile_particles) {
			// OpenGL refuses sizes of 0 and below and would keep the
			// previous size: a shrunk particle is simply not drawn.
			if(size <= 0.0f) return;
			load_xform_matrices();
			glPointSize(size);
			glBegin(GL_POINTS);
			glColor4f(color.r, color.g, color.b, color.a);
			glVertex3f(p.x, p.y, p.z);
			glEnd();
		} else {
			glColor4f(color.r, color.g, color.b, color.a);
			glVertex3f(p.x, p.y, p.z);
		}
	} else {
		draw_point(Vertex(p, 0.0f, 0.0f, color), size * 0.01f);
	}
}

// ---- ParticleSystem ----

ParticleSystem::ParticleSystem(const char *fname)
	: update_interval(0.02f), enabled(true), ptype(PTYPE_BILLBOARD), fraction(0.0f),
	prev_update(-1.0f), global_angle(0.0f), halo_angle(0.0f)
{
	const SysCaps &caps = quelmar_state::sys_caps;
	no_psprites = !caps.point_sprites && !caps.point_params;

	if(fname && !psys::load_particle_sys_params(fname, &psys_params)) {
		error("Error loading particle file: %s", fname);
		enabled = false;
	}
}

ParticleSystem::~ParticleSystem()
{
	reset();
}

void ParticleSystem::reset()
{
	for(Particle *p : particle_list) {
		delete p;
	}
	particle_list.clear();
	prev_update = -1.0f;
}

void ParticleSystem::set_update_interval(float seconds)
{
	// A zero or negative step would make every update loop without end.
	if(!(seconds > 0.0f)) {
		warning("particle system %s: update interval %g refused, keeping %g",
				name.c_str(), seconds, update_interval);
		return;
	}
	update_interval = seconds;
}

void ParticleSystem::set_params(const ParticleSysParams &psp)
{
	psys_params = psp;
}

ParticleSysParams *ParticleSystem::get_params()
{
	return &psys_params;
}

void ParticleSystem::set_particle_type(ParticleType type)
{
	ptype = type;
}

void ParticleSystem::update(const Vector3 &)
{
	if(!enabled) return;

	float now = global_time;
	int steps = round_count((now - prev_update) / update_interval);
	if(steps == 0) return;
	if(steps < 0) {
		// The clock went back (a part restarted): particles born in the
		// "future" would linger with negative ages, so start afresh.
		reset();
		steps = round_count((now - prev_update) / update_interval);
	}

	PRS prs = get_prs((unsigned long)(now * 1000.0f));
	pos = prs.position;

	const ParticleSysParams &psp = psys_params;
	halo_angle = now * psp.halo_rot;
	global_angle = fmodf(now * psp.glob_rot, two_pi);

	float rate = psp.birth_rate();
	float x = rate * (now - prev_update);
	int count = round_count(x);
	fraction += x - roundf(x);
	if(fraction > 1.0f) {
		fraction -= 1.0f;
		count++;
	} else if(fraction < -1.0f) {
		fraction += 1.0f;
		count--;
	}

	if(prev_update < 0.0f) {
		prev_pos = pos;
		prev_update = now;
		return;
	}

	if(count > 0) {
		spawn(count, now, prs.rotation, prs.scale);
	}

	// Step every particle and drop the dead, keeping the order.
	size_t live = 0;
	for(size_t i = 0; i < particle_list.size(); i++) {
		Particle *p = particle_list[i];
		for(int s = 0; s < steps && p->alive(); s++) {
			p->update(psp.gravity);
		}
		if(p->alive()) {
			particle_list[live++] = p;
		} else {
			delete p;
		}
	}
	particle_list.resize(live);

	prev_update = now;
	prev_pos = pos;
}

void ParticleSystem::spawn(int count, float now, const Quaternion &rot, const Vector3 &scale)
{
	const ParticleSysParams &psp = psys_params;
	Matrix3x3 rmat = rot.get_rotation_matrix();

	// Spread the births evenly over the path and the time since the last
	// update, so a moving emitter leaves a continuous trail.
	Vector3 spawn_pos = prev_pos;
	Vector3 pos_step = (pos - prev_pos) / (float)count;
	float spawn_time = prev_update;
	float time_step = (now - prev_update) / (float)count;

	for(int i = 0; i < count; i++) {
		if(ptype != PTYPE_BILLBOARD) {
			error("Only billboarded particles implemented currently");
			exit(-1);
		}
		BillboardParticle *p = new BillboardParticle;

		global_angle = fmodf(spawn_time * psp.glob_rot, two_pi);
		p->texture = psp.texture;
		p->start_color = psp.start_color;
		p->end_color = psp.end_color;
		p->rot = psp.rot;
		p->start_angle = global_angle;

		Vector3 offset = psp.spawn_offset();
		if(psp.spawn_offset_curve) {
			offset += (*psp.spawn_offset_curve)(psp.spawn_offset_curve_area());
		}
		p->set_position(spawn_pos + offset.transformed(rmat), LOCAL_PRS_TIME);
		p->set_rotation(rot, LOCAL_PRS_TIME);
		p->set_scaling(scale, LOCAL_PRS_TIME);

		float s = psp.size();
		p->size = p->size_start = s;
		p->size_end = psp.size_end >= 0.0f ? psp.size_end : s;

		p->velocity = psp.shoot().transformed(rmat);
		p->friction = psp.friction;
		p->birth_time = spawn_time;
		p->lifespan = psp.life();

		particle_list.push_back(p);
		spawn_pos += pos_step;
		spawn_time += time_step;
	}
}

void ParticleSystem::draw() const
{
	if(!enabled) return;

	const ParticleSysParams &psp = psys_params;
	use_psprites = !psp.big_particles && !no_psprites;
	volatile_particles = psp.rot > 0.0001f || psp.size.range > 0.0001f;

	set_matrix(XFORM_WORLD, Matrix4x4());
	load_xform_matrices();

	if(!particle_list.empty()) {
		draw_particles();
	}
	if(psp.halo) {
		draw_halo();
	}
}

void ParticleSystem::draw_particles() const
{
	const ParticleSysParams &psp = psys_params;
	bool squares = use_psprites && volatile_particles;
	bool sprites = use_psprites && !squares;
	set_lighting(false);
	set_zwrite(false);
	set_alpha_blending(true);
	set_blend_func(psp.src_blend, psp.dest_blend);

	if(psp.texture) {
		disable_texture_unit(1);
		set_texture(0, psp.texture);
		enable_texture_unit(0);
		set_texture_addressing(0, TEXADDR_CLAMP, TEXADDR_CLAMP);
		if(sprites) {
			set_point_sprites(true);
			set_point_sprite_coords(0, true);
		}
		if(!volatile_particles) {
			set_matrix(XFORM_TEXTURE, texture_rotation(global_angle), 0);
		}
		texture_modulates_previous();
	}

	// All particles share the oldest one's point size in one batch.
	bool batch = false;
	if(sprites) {
		float size = particle_list.front()->size;
		if(size > 0.0f) {
			load_xform_matrices();
			glPointSize(size);
			glBegin(GL_POINTS);
			batch = true;
		}
	}

	if(squares) {
		draw_sprite_squares(particle_list);
	} else if(!use_psprites || batch) {
		for(const Particle *p : particle_list) {
			p->draw();
		}
	}

	if(sprites) {
		if(batch) glEnd();
		glPointSize(1.0f);
	}
	if(psp.texture) {
		if(sprites) {
			set_point_sprites(false);
			set_point_sprite_coords(0, false);
		}
		select_texture_unit(0);
		set_texture_addressing(0, TEXADDR_WRAP, TEXADDR_WRAP);
		disable_texture_unit(0);
	}
	// Untextured volatile particles set it too: never leave it rotated for
	// whatever is drawn next.
	set_matrix(XFORM_TEXTURE, Matrix4x4(), 0);
	set_alpha_blending(false);
	set_zwrite(true);
	set_lighting(true);
}

void ParticleSystem::draw_halo() const
{
	const ParticleSysParams &psp = psys_params;
	set_matrix(XFORM_TEXTURE, texture_rotation(halo_angle), 0);
	set_alpha_blending(true);
	set_blend_func(BLEND_SRC_ALPHA, BLEND_ONE);
	disable_texture_unit(1);
	set_texture(0, psp.halo);
	enable_texture_unit(0);
	// The halo colour tints the texture whatever the combiners were left at.
	texture_modulates_previous();
	set_zwrite(false);

	// Sampled every frame: a spread in the size makes the halo flicker.
	draw_point(Vertex(pos, 0.0f, 0.0f, psp.halo_color), psp.halo_size() * 0.01f);

	set_zwrite(true);
	disable_texture_unit(0);
	set_alpha_blending(false);
	set_matrix(XFORM_TEXTURE, Matrix4x4(), 0);
}
