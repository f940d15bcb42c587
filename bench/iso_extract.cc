// Isosurface extraction timed on a volume from a file, for comparison with
// other extractors run on the same volume (iso_vs_skimage.py runs both).
//
//   iso_extract VOLUME DIM LEVEL REPEATS [MESH]
//
// VOLUME holds DIM³ 32-bit floats, x varying fastest (a C-order array
// indexed [z][y][x]); grid point (x, y, z) sits at (x, y, z), so vertex
// positions are in grid units. The extraction, with vertex normals from the
// mesh, runs REPEATS times; the fastest is reported on one line, timed by
// the processor time of the thread (steady on a busy machine) and by the
// real clock:
//   dim=64 vertices=... triangles=... best_ms=... median_ms=... best_real_ms=...
// MESH, when given, receives the surface: the vertex count and the triangle
// count as two 32-bit integers, the positions (3 floats each) and the
// triangles (3 32-bit indices each).
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "math/vector.h"
#include "quelmar/geometry_array.h"
#include "quelmar/scalar_field.h"
#include "quelmar/trimesh.h"

namespace {

double clock_msec(clockid_t clk)
{
	struct timespec ts;
	clock_gettime(clk, &ts);
	return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

bool write_mesh(const char *fname, const TriMesh &mesh)
{
	FILE *fp = fopen(fname, "wb");
	if(!fp) {
		perror(fname);
		return false;
	}
	const GeometryArray<Vertex> *va = mesh.get_vertex_array();
	const GeometryArray<Triangle> *ta = mesh.get_triangle_array();
	uint32_t counts[2] = {(uint32_t)va->get_count(), (uint32_t)ta->get_count()};
	bool ok = fwrite(counts, sizeof counts, 1, fp) == 1;
	for(unsigned long i = 0; ok && i < va->get_count(); i++) {
		const Vector3 &p = va->get_data()[i].pos;
		float xyz[3] = {p.x, p.y, p.z};
		ok = fwrite(xyz, sizeof xyz, 1, fp) == 1;
	}
	for(unsigned long i = 0; ok && i < ta->get_count(); i++) {
		ok = fwrite(ta->get_data()[i].v, sizeof(uint32_t) * 3, 1, fp) == 1;
	}
	if(fclose(fp) != 0) ok = false;
	if(!ok) fprintf(stderr, "iso_extract: cannot write %s\n", fname);
	return ok;
}

}  // namespace

int main(int argc, char **argv)
{
	if(argc < 5) {
		fprintf(stderr, "usage: iso_extract VOLUME DIM LEVEL REPEATS [MESH]\n");
		return 2;
	}
	const char *vol_fname = argv[1];
	int dim = atoi(argv[2]);
	float level = (float)atof(argv[3]);
	int repeats = atoi(argv[4]);
	if(dim < 2 || dim > 1024 || repeats < 1) {
		fprintf(stderr, "iso_extract: DIM must be 2 to 1024 and REPEATS at least 1\n");
		return 2;
	}

	size_t count = (size_t)dim * dim * dim;
	std::vector<float> values(count);
	FILE *fp = fopen(vol_fname, "rb");
	if(!fp) {
		perror(vol_fname);
		return 1;
	}
	size_t got = fread(values.data(), sizeof(float), count, fp);
	fclose(fp);
	if(got != count) {
		fprintf(stderr, "iso_extract: %s holds %zu values, not %zu\n", vol_fname, got, count);
		return 1;
	}

	ScalarField field(dim, Vector3(0, 0, 0), Vector3(dim - 1, dim - 1, dim - 1));
	size_t i = 0;
	for(int z = 0; z < dim; z++) {
		for(int y = 0; y < dim; y++) {
			for(int x = 0; x < dim; x++) {
				field.set_value(x, y, z, values[i++]);
			}
		}
	}

	TriMesh mesh;
	std::vector<double> times, real_times;
	for(int r = 0; r < repeats; r++) {
		double start = clock_msec(CLOCK_THREAD_CPUTIME_ID);
		double real_start = clock_msec(CLOCK_MONOTONIC);
		field.triangulate(&mesh, level, 0.0f, true);
		times.push_back(clock_msec(CLOCK_THREAD_CPUTIME_ID) - start);
		real_times.push_back(clock_msec(CLOCK_MONOTONIC) - real_start);
	}
	std::sort(times.begin(), times.end());
	std::sort(real_times.begin(), real_times.end());
	printf("dim=%d vertices=%lu triangles=%lu best_ms=%.3f median_ms=%.3f best_real_ms=%.3f\n", dim,
			mesh.get_vertex_array()->get_count(), mesh.get_triangle_array()->get_count(),
			times[0], times[times.size() / 2], real_times[0]);
	if(argc > 5 && !write_mesh(argv[5], mesh)) return 1;
	return 0;
}
