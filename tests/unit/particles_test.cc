// Particle life and the particle system's update, on the particle clock,
// without a display.
#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

#include "log_capture.h"
#include "math/vmath.h"
#include "quelmar/particles.h"

namespace {

void set_clock(float seconds)
{
	// Rounds to the nearest millisecond rather than truncating, so a float product just under a
	// whole number still gives the intended tick; the clock reads back in seconds.
	psys::set_global_time((unsigned long)(seconds * 1000.0f + 0.5f));
}

// A system that spawns exactly rate particles a second, motionless, with
// a long life, at the emitter's position.
ParticleSystem *steady_system(float rate, float life = 100.0f)
{
	ParticleSystem *ps = new ParticleSystem;
	ParticleSysParams *p = ps->get_params();
	// A spread of zero on each Fuzzy makes the birth rate, life and size exact, so the tests can
	// count particles and check sizes.
	p->birth_rate = Fuzzy(rate, 0);
	p->life = Fuzzy(life, 0);
	p->size = Fuzzy(10, 0);
	return ps;
}

TEST(ParticleClock, MillisecondsToSeconds)
{
	psys::set_global_time(1250);
	EXPECT_EQ(psys::get_global_time(), 1.25f);
}

TEST(ParticleSystem, FirstUpdateOnlyRecordsWhereAndWhen)
{
	ParticleSystem *ps = steady_system(1000);
	ps->set_position(Vector3(1, 2, 3), LOCAL_PRS_TIME);
	set_clock(2.0f);
	ps->update();
	EXPECT_TRUE(ps->particle_list.empty());
	EXPECT_EQ(ps->prev_update, 2.0f);
	EXPECT_EQ(ps->prev_pos.y, 2.0f);

	// After a reset the same holds again.
	set_clock(2.5f);
	ps->update();
	EXPECT_EQ(ps->particle_list.size(), 500u);
	ps->reset();
	EXPECT_TRUE(ps->particle_list.empty());
	// reset puts prev_update back to -1, the value it has before any update, so the next update
	// again only records time and place.
	EXPECT_EQ(ps->prev_update, -1.0f);
	set_clock(3.0f);
	ps->update();
	EXPECT_TRUE(ps->particle_list.empty());
	EXPECT_EQ(ps->prev_update, 3.0f);
	delete ps;
}

TEST(ParticleSystem, FractionalBirthsCarryOver)
{
	// x = 2.5 each time rounds to 3; the fraction then goes -0.5, -1.0 and
	// -1.5, which gives one particle back.
	ParticleSystem *ps = steady_system(10);
	set_clock(1.0f);
	ps->update();
	EXPECT_EQ(ps->fraction, 0.0f);

	const struct {
		float time;
		size_t total;
		float fraction;
	} steps[] = {{1.25f, 3, -0.5f}, {1.5f, 6, -1.0f}, {1.75f, 8, -0.5f}};
	for(const auto &s : steps) {
		set_clock(s.time);
		ps->update();
		EXPECT_EQ(ps->particle_list.size(), s.total) << "at " << s.time;
		EXPECT_FLOAT_EQ(ps->fraction, s.fraction) << "at " << s.time;
	}
	delete ps;
}

TEST(ParticleSystem, BirthsSpreadOverThePathAndTheTime)
{
	ParticleSystem *ps = steady_system(40);
	set_clock(1.0f);
	ps->update();
	ps->set_position(Vector3(10, 0, 0), LOCAL_PRS_TIME);
	set_clock(1.1f);
	ps->update();

	// Four particles, oldest first, from the old position towards the new.
	ASSERT_EQ(ps->particle_list.size(), 4u);
	// Forty a second over 0.1 s gives four births, spaced 0.025 s apart from the previous update's
	// time and placed at i/4 of the way from the old position 0 to the new 10.
	for(int i = 0; i < 4; i++) {
		const Particle *p = ps->particle_list[i];
		EXPECT_NEAR(p->get_position(LOCAL_PRS_TIME).x, 2.5f * i, 1e-4) << i;
		EXPECT_NEAR(p->birth_time, 1.0f + 0.025f * i, 1e-5) << i;
	}
	EXPECT_EQ(ps->pos.x, 10.0f);
	EXPECT_EQ(ps->prev_pos.x, 10.0f);
	delete ps;
}

TEST(ParticleSystem, OffsetAndVelocityFollowTheEmittersPlacement)
{
	ParticleSystem *ps = steady_system(10);
	ParticleSysParams *p = ps->get_params();
	p->spawn_offset = FuzzyVec3(Fuzzy(1, 0), Fuzzy(0, 0), Fuzzy(0, 0));
	p->shoot = FuzzyVec3(Fuzzy(0, 0), Fuzzy(0, 0), Fuzzy(1, 0));
	p->friction = 1;
	ps->set_position(Vector3(5, 0, 0), LOCAL_PRS_TIME);
	ps->set_rotation(Vector3(0, half_pi, 0), LOCAL_PRS_TIME);
	set_clock(1.0f);
	ps->update();
	set_clock(1.1f);
	ps->update();

	// The offset is a point of the emitter's own frame, the shot a
	// direction of it.
	ASSERT_EQ(ps->particle_list.size(), 1u);
	// This is the emitter's placement at 1100 ms: the offset goes through its whole transform,
	// while the shot goes through its rotation only.
	PRS prs = ps->get_prs(1100);
	Vector3 spawn_at = Vector3(1, 0, 0).transformed(prs.get_xform_matrix());
	Vector3 shot = Vector3(0, 0, 1).transformed(prs.rotation.get_rotation_matrix());
	const Particle *part = ps->particle_list[0];
	EXPECT_NEAR(part->velocity.x, shot.x, 1e-5);
	EXPECT_NEAR(part->velocity.z, shot.z, 1e-5);
	// Five steps of the velocity since its birth at 1.0.
	Vector3 at = part->get_position(LOCAL_PRS_TIME);
	// Friction 1 leaves the velocity unchanged, and each step of the default 0.02 s interval adds
	// it once.
	EXPECT_NEAR(at.x, spawn_at.x + 5 * shot.x, 1e-4);
	EXPECT_NEAR(at.z, spawn_at.z + 5 * shot.z, 1e-4);
	delete ps;
}

TEST(ParticleSystem, LessThanHalfAnIntervalChangesNothing)
{
	ParticleSystem *ps = steady_system(1000);
	set_clock(1.0f);
	ps->update();
	ps->set_position(Vector3(7, 0, 0), LOCAL_PRS_TIME);
	// 0.009 s is less than half the 0.02 s interval, so neither births nor the emitter's position
	// move on, and prev_update stays at 1.0.
	set_clock(1.009f);
	ps->update();
	EXPECT_TRUE(ps->particle_list.empty());
	EXPECT_EQ(ps->prev_update, 1.0f);
	EXPECT_EQ(ps->pos.x, 0.0f);

	// The time keeps accumulating: at 1.011 a step is due.
	set_clock(1.011f);
	ps->update();
	// All 0.011 s counted at 1000 a second gives 11 births, and the emitter's position catches up
	// to 7.
	EXPECT_EQ(ps->particle_list.size(), 11u);
	EXPECT_EQ(ps->pos.x, 7.0f);
	delete ps;
}

TEST(ParticleSystem, ParticlesWithoutLifeNeverSurviveTheirBirth)
{
	ParticleSystem *ps = steady_system(100, 0.0f);
	set_clock(1.0f);
	ps->update();
	set_clock(1.5f);
	ps->update();
	EXPECT_TRUE(ps->particle_list.empty());
	delete ps;
}

TEST(ParticleSystem, TheDeadAreRemovedAndTheLivingKeepTheirOrder)
{
	ParticleSystem *ps = steady_system(10, 1.0f);
	set_clock(1.0f);
	ps->update();
	set_clock(1.5f);
	ps->update();  // born 1.0 to 1.4
	set_clock(2.0f);
	ps->update();  // born 1.5 to 1.9; the one born at 1.0 has reached its lifespan
	// Nine: ten were born, minus the one born at 1.0, whose age of 1.0 equals its lifespan and so
	// counts as dead.
	ASSERT_EQ(ps->particle_list.size(), 9u);
	set_clock(2.25f);
	ps->update();  // born 2.0, 2.083, 2.167
	// Those born up to 1.2 have died; the rest keep their order.
	ASSERT_EQ(ps->particle_list.size(), 10u);
	// 10 = 9 - 2 + 3. At 2.25, the particles born at 1.1 and 1.2 are 1.05 s old or more, while the
	// one born at 1.3 is 0.95 s old and now leads the list.
	EXPECT_NEAR(ps->particle_list[0]->birth_time, 1.3f, 1e-4);
	for(size_t i = 1; i < ps->particle_list.size(); i++) {
		EXPECT_LT(ps->particle_list[i - 1]->birth_time, ps->particle_list[i]->birth_time) << i;
	}
	ps->get_params()->birth_rate = Fuzzy(0, 0);
	set_clock(10.0f);
	ps->update();
	EXPECT_TRUE(ps->particle_list.empty());
	delete ps;
}

TEST(ParticleSystem, SizeOverLifeFollowsTheEndSize)
{
	const struct {
		float size_end;
		float expected_half_way;
	} cases[] = {{-1, 10}, {0, 5}, {30, 20}};
	for(const auto &c : cases) {
		ParticleSystem *ps = steady_system(10, 2.0f);
		ps->get_params()->size_end = c.size_end;
		set_clock(1.0f);
		ps->update();
		set_clock(1.1f);
		ps->update();
		set_clock(2.0f);
		ps->update();
		ASSERT_FALSE(ps->particle_list.empty());
		// The first particle was born at 1.0: half its life is over.
		EXPECT_FLOAT_EQ(ps->particle_list[0]->size, c.expected_half_way) << c.size_end;
		delete ps;
	}
}

TEST(ParticleSystem, ABackwardClockStartsAfresh)
{
	ParticleSystem *ps = steady_system(100);
	set_clock(5.0f);
	ps->update();
	set_clock(6.0f);
	ps->update();
	ASSERT_FALSE(ps->particle_list.empty());
	set_clock(0.0f);
	// A clock earlier than prev_update clears the particles and treats the new time as a first
	// update.
	ps->update();
	EXPECT_TRUE(ps->particle_list.empty());
	EXPECT_EQ(ps->prev_update, 0.0f);
	delete ps;
}

TEST(ParticleSystem, AnUnreadableFileDisablesTheSystem)
{
	LogCapture log;
	ParticleSystem ps("no/such/file.psys");
	EXPECT_TRUE(log.contains("E: Error loading particle file: no/such/file.psys")) << log.joined();
	EXPECT_FALSE(ps.enabled);
	ps.get_params()->birth_rate = Fuzzy(100, 0);
	set_clock(1.0f);
	ps.update();
	set_clock(2.0f);
	ps.update();
	EXPECT_TRUE(ps.particle_list.empty());
	// prev_update is still -1 after two updates, because a disabled system does not even record
	// the time.
	EXPECT_EQ(ps.prev_update, -1.0f);
}

TEST(ParticleSystem, OtherParticleKindsEndTheProgram)
{
	ParticleSystem *ps = steady_system(100);
	ps->set_particle_type((ParticleType)2);
	set_clock(1.0f);
	// The first update only records, so the unsupported kind ends the process on the second
	// update, when particles are due; EXPECT_EXIT runs that update in a child process.
	ps->update();
	set_clock(2.0f);
	EXPECT_EXIT(ps->update(), ::testing::ExitedWithCode(255),
			"Only billboarded particles implemented currently");
	delete ps;
}

TEST(ParticleSystem, ANonPositiveIntervalIsRefused)
{
	ParticleSystem ps;
	LogCapture log;
	ps.set_update_interval(0.0f);
	ps.set_update_interval(-1.0f);
	EXPECT_EQ(ps.update_interval, 0.02f);
	EXPECT_EQ(log.count("W: "), 2);
	ps.set_update_interval(0.05f);
	EXPECT_EQ(ps.update_interval, 0.05f);
}

TEST(Particle, MovesInFixedStepsWhileAlive)
{
	set_clock(1.0f);
	BillboardParticle p;
	p.birth_time = 1.0f;
	p.lifespan = 1.0f;
	p.velocity = Vector3(1, 0, 0);
	p.friction = 0.5f;
	// The expected values fit velocity = (velocity + force) * friction followed by position +=
	// velocity: (1 + 1) * 0.5 and (0 + 2) * 0.5 both give 1.
	p.update(Vector3(1, 2, 0));
	EXPECT_EQ(p.velocity.x, 1.0f);
	EXPECT_EQ(p.velocity.y, 1.0f);
	EXPECT_EQ(p.get_position(LOCAL_PRS_TIME).y, 1.0f);
	EXPECT_TRUE(p.alive());

	set_clock(2.0f);  // age equals the lifespan: dead, but still stepped
	EXPECT_FALSE(p.alive());
	p.update(Vector3());
	// (1 + 0) * 0.5 = 0.5 moves x from 1 to 1.5; at 2.5, past the lifespan, the particle no longer
	// moves.
	EXPECT_EQ(p.get_position(LOCAL_PRS_TIME).x, 1.5f);
	set_clock(2.5f);
	p.update(Vector3());
	EXPECT_EQ(p.get_position(LOCAL_PRS_TIME).x, 1.5f);
}

TEST(Particle, ColourSizeAndAngleOverLife)
{
	BillboardParticle p;
	EXPECT_EQ(p.color, Color(1, 1, 1, 1));
	p.birth_time = 1.0f;
	p.lifespan = 2.0f;
	p.start_color = Color(1, 0, 0.5f, 1);
	p.end_color = Color(0, 1, 0.5f, 0);
	p.size_start = 40;
	p.size_end = 0;
	p.rot = 2;
	p.start_angle = 0.5f;

	set_clock(1.5f);
	// An age of 0.5 in a 2 s life is a quarter of the way: red going 1 to 0 gives 0.75, size going
	// 40 to 0 gives 30, and the angle 0.5 + 2 * 0.5 gives 1.5.
	p.update(Vector3());
	EXPECT_FLOAT_EQ(p.color.r, 0.75f);
	EXPECT_FLOAT_EQ(p.color.g, 0.25f);
	EXPECT_FLOAT_EQ(p.color.b, 0.5f);
	EXPECT_FLOAT_EQ(p.color.a, 0.75f);
	EXPECT_FLOAT_EQ(p.size, 30);
	EXPECT_FLOAT_EQ(p.angle, 1.5f);

	set_clock(3.0f);
	p.update(Vector3());
	EXPECT_EQ(p.color, Color(0, 1, 0.5f, 0));
	EXPECT_FLOAT_EQ(p.size, 0);
}

TEST(Particle, ConstructorStampsTheClock)
{
	set_clock(4.0f);
	BillboardParticle b;
	// The default constructors leave birth_time at 0 whatever the clock says, while the
	// constructor taking a position, used by Dot below, stamps the clock's 4.0.
	EXPECT_EQ(b.birth_time, 0.0f);
	EXPECT_EQ(b.friction, 1.0f);
	ParticleSystem ps;  // a system is a particle too
	EXPECT_EQ(ps.birth_time, 0.0f);
	struct Dot : Particle {
		Dot() : Particle(Vector3(1, 2, 3), Vector3(0, 1, 0), 0.9f, 2.0f) {}
		void draw() const override {}
	} d;
	EXPECT_EQ(d.birth_time, 4.0f);
	EXPECT_EQ(d.get_position(LOCAL_PRS_TIME).z, 3.0f);
	EXPECT_EQ(d.friction, 0.9f);
}

}  // namespace
