// Curve evaluation as a logo stroke does it every frame: an arc-length
// parametrised Catmull-Rom spline with a point transform, evaluated at
// segment count × 5 + 1 parameters along a window of the curve.
#include <benchmark/benchmark.h>

#include <math.h>

#include "gfx/curves.h"

namespace {

float wave_time = 3.7f;

// A time-dependent vertical wave, the kind of transform a logo curve uses.
Vector3 wave(const Vector3 &p)
{
	float t = wave_time;
	float b = t / 10.0f < 1.0f ? t / 10.0f : 1.0f;
	float a1 = 0.5f * (float)sin(10.0 * t * p.x) + 0.5f;
	float a2 = 0.5f * (float)sin(cos(p.x) + 13.0 * t) + 0.5f;
	float h = 0.5f * (a1 + a2);
	float c = 0.5f * (float)sin(5.0 * cos(p.x / 10.0 + t)) + 0.5f;
	float k = 3.0f * c * h;
	float m = 10.0f * (float)(cos(sin(p.x / 6.0) + t) + 0.5 * sin(2.0 * t));
	return Vector3(p.x, (m + (1.0f - m) * b) + (k + (1.0f - k) * b) * p.y, p.z);
}

// A wandering outline of n points, like a hand-drawn logo.
void fill_logo(Curve *curve, int n)
{
	for(int i = 0; i < n; i++) {
		float a = i * 0.37f;
		curve->add_control_point(Vector3(i * 0.8f - n * 0.4f, 12.0f * sinf(a) * cosf(a * 0.3f),
				2.0f * cosf(a * 1.7f)));
	}
}

// One frame: the lit fifth of the curve, drawn with 5 lines per segment.
// Arguments: the number of points, and whether the transform is on.
void BM_LogoFrame(benchmark::State &state)
{
	CatmullRomSpline curve;
	fill_logo(&curve, (int)state.range(0));
	curve.set_arc_parametrization(true);
	if(state.range(1)) {
		curve.set_xform_func(wave);
	}
	int n = curve.get_segment_count() * 5;
	float start = 0.3f, end = 0.5f, d = (end - start) / n;
	curve(0.0f);  // the length table is built once, not every frame

	for(auto _ : state) {
		Vector3 sum;
		for(int k = 0; k <= n; k++) {
			sum += curve(start + k * d);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.counters["points"] = n + 1;
	state.SetItemsProcessed(state.iterations() * (n + 1));
}
BENCHMARK(BM_LogoFrame)->Args({100, 1})->Args({400, 1})->Args({400, 0});

// Building the length table, paid after every change of the points.
void BM_ArcLengthTable(benchmark::State &state)
{
	CatmullRomSpline curve;
	fill_logo(&curve, (int)state.range(0));
	for(auto _ : state) {
		curve.sample_arc_lengths();
		benchmark::DoNotOptimize(curve.parametrize(0.5f));
	}
}
BENCHMARK(BM_ArcLengthTable)->Arg(100)->Arg(400);

}  // namespace
