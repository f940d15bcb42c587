// Isosurface extraction as the metaball box runs it every frame: a grid of
// dimension 24 over ±5.65, four inverse-square sources on looping paths and
// six inverse-square walls at ±6.75, threshold 0.8, central-difference
// normals; and the same field on a grid of dimension 64. Each iteration
// moves the sources on, so the figure averages over the blob's shapes.
// "extractions/s" is the rate the frame loop cares about.
#include <benchmark/benchmark.h>

#include <math.h>

#include "math/vector.h"
#include "p_box.h"
#include "quelmar/scalar_field.h"
#include "quelmar/trimesh.h"

namespace {

struct Source {
	float energy;
	float amp[3];
	int freq[3];
	float phase[3];
};

// Radii and paths of the four spheres of the box scene.
const Source sources[4] = {
	{1.6f, {3.0f, 2.6f, 2.8f}, {1, 2, 1}, {0.0f, 0.5f, 1.6f}},
	{1.3f, {3.2f, 2.8f, 2.4f}, {2, 1, 1}, {1.2f, 0.0f, 3.5f}},
	{1.8f, {2.6f, 3.0f, 2.6f}, {1, 1, 2}, {2.4f, 1.9f, 0.3f}},
	{1.4f, {3.1f, 2.4f, 3.0f}, {1, 3, 2}, {4.0f, 2.7f, 5.1f}}
};

MetaSource blob[4];
MetaSources4 packed_blob;
float walls;   // weight of the wall terms, 0 to 1

// The box part's field, summed a term at a time or four at a time.
float plain_field(const Vector3 &p, float)
{
	return metaball_field(p, blob, 4, walls);
}

float packed_field(const Vector3 &p, float)
{
	return metaball_field4(p, packed_blob, walls);
}

// The sources at a point of their 20-second loop; the blob shrinks to 80 %
// of the paths while the walls are off.
void place_sources(float sec, float wall_weight)
{
	walls = wall_weight;
	float k = 0.8f + 0.2f * wall_weight;
	float t = 6.2831853f * sec / 20.0f;
	for(int i = 0; i < 4; i++) {
		const Source &s = sources[i];
		blob[i].energy = s.energy;
		blob[i].pos = Vector3(s.amp[0] * sinf(s.freq[0] * t + s.phase[0]),
				s.amp[1] * sinf(s.freq[1] * t + s.phase[1]),
				s.amp[2] * sinf(s.freq[2] * t + s.phase[2])) * k;
	}
	packed_blob = pack_sources(blob);
}

// Arguments: grid dimension, walls on (1) or off (0), the field summed
// four terms at a time (1, as the part does) or one at a time (0).
void BM_MetaballBox(benchmark::State &state)
{
	unsigned int dim = (unsigned int)state.range(0);
	float wall_weight = (float)state.range(1);
	ScalarField field(dim, Vector3(-5.65f, -5.65f, -5.65f), Vector3(5.65f, 5.65f, 5.65f));
	field.set_evaluator(state.range(2) ? packed_field : plain_field);
	TriMesh mesh;

	float sec = 0.0f;
	double verts = 0, tris = 0;
	for(auto _ : state) {
		place_sources(sec, wall_weight);
		sec += 0.37f;
		field.triangulate(&mesh, 0.8f, 0.75f * sec, true);
		verts += mesh.get_vertex_array()->get_count();
		tris += mesh.get_triangle_array()->get_count();
		benchmark::ClobberMemory();
	}
	double n = (double)state.iterations();
	state.counters["extractions/s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
	state.counters["vertices"] = verts / n;
	state.counters["triangles"] = tris / n;
}
BENCHMARK(BM_MetaballBox)
	->ArgNames({"dim", "walls", "packed"})
	->Args({24, 1, 1})->Args({24, 1, 0})->Args({24, 0, 1})->Args({24, 0, 0})
	->Args({64, 1, 1})->Args({64, 0, 1})
	->Unit(benchmark::kMillisecond);

}  // namespace
