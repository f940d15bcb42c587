// Mesh analysis on a mesh of about 100 000 triangles, as the engine runs it
// every frame: welded normals after the vertices moved (a deforming
// object), contour edges from a moving light (the highlight outline and the
// shadow volumes), and the edge list and shadow volume for comparison.
#include <benchmark/benchmark.h>

#include <math.h>

#include "quelmar/gen_geom.h"
#include "quelmar/trimesh.h"

namespace {

// A torus of subdiv 56: 225 × 225 vertices with a welded seam each way,
// 100 352 triangles.
void make_mesh(TriMesh *mesh)
{
	create_torus(mesh, 0.5f, 2.0f, 56);
}

// Every frame the vertices move, which throws away the index graph and face
// normals; calculate_normals rebuilds both.
void BM_WeldedNormalsAfterMove(benchmark::State &state)
{
	TriMesh mesh;
	make_mesh(&mesh);
	float t = 0.0f;
	for(auto _ : state) {
		GeometryArray<Vertex> *va = mesh.get_mod_vertex_array();
		Vertex *v = va->get_mod_data();
		v[0].pos.y += sinf(t += 0.01f) * 1e-3f;
		mesh.calculate_normals();
		benchmark::DoNotOptimize(v[0].normal);
	}
	state.SetItemsProcessed(state.iterations() * mesh.get_triangle_array()->get_count());
}
BENCHMARK(BM_WeldedNormalsAfterMove)->Unit(benchmark::kMillisecond);

// The same with the caches valid: only the sums and normalisation.
void BM_WeldedNormalsCached(benchmark::State &state)
{
	TriMesh mesh;
	make_mesh(&mesh);
	mesh.calculate_normals();
	for(auto _ : state) {
		mesh.calculate_normals();
		benchmark::DoNotOptimize(mesh.get_vertex_array()->get_data()[0].normal);
	}
	state.SetItemsProcessed(state.iterations() * mesh.get_triangle_array()->get_count());
}
BENCHMARK(BM_WeldedNormalsCached)->Unit(benchmark::kMillisecond);

void BM_UnweldedNormalsAfterMove(benchmark::State &state)
{
	TriMesh mesh;
	make_mesh(&mesh);
	for(auto _ : state) {
		mesh.get_mod_vertex_array();
		mesh.calculate_normals_by_index();
		benchmark::DoNotOptimize(mesh.get_vertex_array()->get_data()[0].normal);
	}
	state.SetItemsProcessed(state.iterations() * mesh.get_triangle_array()->get_count());
}
BENCHMARK(BM_UnweldedNormalsAfterMove)->Unit(benchmark::kMillisecond);

// A light circling the static mesh: the face normals stay cached.
void BM_ContourEdges(benchmark::State &state)
{
	TriMesh mesh;
	make_mesh(&mesh);
	float a = 0.0f;
	size_t edges = 0;
	for(auto _ : state) {
		a += 0.05f;
		Vector3 light(10.0f * cosf(a), 4.0f, 10.0f * sinf(a));
		edges = mesh.get_contour_edges(light, false)->size();
		benchmark::DoNotOptimize(edges);
	}
	state.counters["edges"] = (double)edges;
	state.SetItemsProcessed(state.iterations() * mesh.get_triangle_array()->get_count());
}
BENCHMARK(BM_ContourEdges)->Unit(benchmark::kMillisecond);

// A mesh that changes every frame (like the metaball surface): the face
// normals are recomputed before the contour search.
void BM_ContourEdgesAfterMove(benchmark::State &state)
{
	TriMesh mesh;
	make_mesh(&mesh);
	Vector3 light(10.0f, 4.0f, 3.0f);
	for(auto _ : state) {
		mesh.get_mod_vertex_array();
		benchmark::DoNotOptimize(mesh.get_contour_edges(light, false)->size());
	}
	state.SetItemsProcessed(state.iterations() * mesh.get_triangle_array()->get_count());
}
BENCHMARK(BM_ContourEdgesAfterMove)->Unit(benchmark::kMillisecond);

void BM_ShadowVolume(benchmark::State &state)
{
	TriMesh mesh;
	make_mesh(&mesh);
	float a = 0.0f;
	for(auto _ : state) {
		a += 0.05f;
		TriMesh *vol = mesh.get_shadow_volume(Vector3(10.0f * cosf(a), 4.0f, 10.0f * sinf(a)), false);
		benchmark::DoNotOptimize(vol);
		delete vol;
	}
}
BENCHMARK(BM_ShadowVolume)->Unit(benchmark::kMillisecond);

void BM_Edges(benchmark::State &state)
{
	TriMesh mesh;
	make_mesh(&mesh);
	mesh.calculate_index_graph();
	for(auto _ : state) {
		mesh.calculate_edges();
		benchmark::DoNotOptimize(mesh.get_edge_array()->get_count());
	}
}
BENCHMARK(BM_Edges)->Unit(benchmark::kMillisecond);

}  // namespace
