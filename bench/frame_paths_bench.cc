// Work the parts do on the processor every frame, beside the benchmarks of
// the other files (metaball extraction, particle updates, curve strokes,
// mesh analysis): the cylinder's deformation with its normals, and the walk
// over a scene's animated nodes that places every object at the frame's
// time. Each iteration is one frame at a later time.
#include <benchmark/benchmark.h>

#include <vector>

#include "math/quat.h"
#include "math/vector.h"
#include "p_cyl.h"
#include "quelmar/gen_geom.h"
#include "quelmar/trimesh.h"
#include "quelmar/xform_node.h"

namespace {

// The cylinder part's mesh: radius 10, length 65, open, 40 x 40.
void BM_CylinderDeformWithNormals(benchmark::State &state)
{
	TriMesh mesh;
	create_cylinder(&mesh, 10.0f, 65.0f, false, 40, 40);
	unsigned long count = mesh.get_vertex_array()->get_count();
	const Vertex *v = mesh.get_vertex_array()->get_data();
	std::vector<Vector3> rest;
	for(unsigned long i = 0; i < count; i++) rest.push_back(v[i].pos);

	float s = 0.0f;
	for(auto _ : state) {
		s += 1.0f / 60.0f;
		Vertex *verts = mesh.get_mod_vertex_array()->get_mod_data();
		for(unsigned long i = 0; i < count; i++) {
			verts[i].pos = cyl_deform(rest[i], s);
		}
		mesh.calculate_normals();
		benchmark::DoNotOptimize(mesh.get_vertex_array()->get_data()[0].normal);
	}
	state.SetItemsProcessed(state.iterations() * count);
	state.counters["vertices"] = (double)count;
}
BENCHMARK(BM_CylinderDeformWithNormals)->Unit(benchmark::kMicrosecond);

// Trees of animated nodes as a loaded scene has them: roots with chains of
// children three deep, every node with a key every two seconds over a
// minute. A frame asks every node for its placement matrix.
void BM_SceneTraversal(benchmark::State &state)
{
	const int n_nodes = (int)state.range(0);
	const int depth = 4;
	std::vector<XFormNode> nodes(n_nodes);
	for(int i = 0; i < n_nodes; i++) {
		XFormNode &n = nodes[i];
		if(i % depth) {
			n.parent = &nodes[i - 1];
			nodes[i - 1].children.push_back(&n);
		}
		for(int k = 0; k <= 30; k++) {
			float a = 0.1f * (i + k);
			PRS prs(Vector3(a, 2.0f * a, -a), Quaternion(Vector3(0.0f, 1.0f, 0.0f), a),
					Vector3(1.0f, 1.0f + 0.01f * k, 1.0f));
			n.add_keyframe(Keyframe(prs, (unsigned long)k * 2000));
		}
	}

	unsigned long t = 0;
	for(auto _ : state) {
		t = (t + 17) % 60000;
		for(const XFormNode &n : nodes) {
			Matrix4x4 m = n.get_prs(t).get_xform_matrix();
			benchmark::DoNotOptimize(m);
		}
	}
	state.SetItemsProcessed(state.iterations() * n_nodes);
}
BENCHMARK(BM_SceneTraversal)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace
