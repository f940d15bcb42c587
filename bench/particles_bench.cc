// Particle-system updates for a system the size of the show's fire
// (140 births a second living 0.9 s: about 126 particles), one frame per
// iteration, after the system has reached its steady state.
#include <benchmark/benchmark.h>

#include "quelmar/particles.h"

namespace {

ParticleSysParams fire_params()
{
	ParticleSysParams p;
	p.birth_rate = Fuzzy(140, 30);
	p.life = Fuzzy(0.9f, 0.5f);
	p.size = Fuzzy(34, 12);
	p.size_end = 8;
	p.spawn_offset = FuzzyVec3(Fuzzy(0, 12), Fuzzy(0, 2), Fuzzy(0, 12));
	p.shoot = FuzzyVec3(Fuzzy(0, 0.12f), Fuzzy(0.25f, 0.1f), Fuzzy(0, 0.12f));
	p.gravity = Vector3(0, 0.012f, 0);
	p.friction = 0.97f;
	p.start_color = Color(1, 0.75f, 0.3f, 0.8f);
	p.end_color = Color(0.9f, 0.15f, 0.02f, 0);
	p.rot = 2;
	return p;
}

// frame_ms: the time between two updates (20 ms is one integration step,
// 16 ms a 60 Hz display, 50 ms a slow frame of two or three steps).
void BM_FireUpdate(benchmark::State &state)
{
	unsigned long frame_ms = (unsigned long)state.range(0);
	ParticleSystem ps;
	ps.set_params(fire_params());
	ps.set_position(Vector3(0, 35, 71), LOCAL_PRS_TIME);

	unsigned long now = 0;
	for(int i = 0; i < 200; i++) {
		psys::set_global_time(now += frame_ms);
		ps.update();
	}

	size_t particles = 0;
	for(auto _ : state) {
		psys::set_global_time(now += frame_ms);
		ps.update();
		particles += ps.particle_list.size();
	}
	state.counters["particles"] = benchmark::Counter((double)particles,
			benchmark::Counter::kAvgIterations);
	state.SetItemsProcessed((int64_t)particles);
}
BENCHMARK(BM_FireUpdate)->Arg(16)->Arg(20)->Arg(50);

}  // namespace
