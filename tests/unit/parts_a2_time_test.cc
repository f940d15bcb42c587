// The time-driven behaviour of the greets and credits parts, checked
// without rendering: the greetings' half-speed scene clock, the designs'
// drift, fade and stroke completion, their random layout, and the text
// program's glow pulse and clock.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <array>
#include <map>
#include <set>
#include <vector>

#include "p_credits.h"
#include "p_greets.h"

namespace {

TEST(GreetsTime, SceneRunsAtHalfSpeedInWholeMilliseconds)
{
	struct Case {
		unsigned long local, scene;
	} cases[] = {
		{0, 0}, {1, 0}, {2, 1}, {3001, 1500}, {3002, 1501},
		// The demo clock is 32-bit: the longest run still halves cleanly.
		{0xfffffffful, 0x7ffffffful},
	};
	for(const Case &c : cases) {
		EXPECT_EQ(greets_scene_time(c.local), c.scene) << c.local;
	}
}

TEST(CreditsTime, DesignDriftsLeftFadingAndDrawsItsStrokesOverSixteenSeconds)
{
	struct Case {
		float a;  // seconds since the design's start
		float completion, x, alpha;
	} cases[] = {
		{-5.0f, -0.3125f, 196.0f, 2.0f},  // not started: right of the view, nothing drawn
		{0.0f, 0.0f, 140.0f, 1.6f},
		{12.5f, 0.78125f, 0.0f, 0.6f},    // across the middle
		{16.0f, 1.0f, -39.2f, 0.32f},     // every stroke complete
		{25.0f, 1.5625f, -140.0f, -0.4f}, // gone: faded out well before
	};
	for(const Case &c : cases) {
		DesignState st = credits_design_state(c.a);
		EXPECT_NEAR(st.completion, c.completion, 1e-5) << c.a;
		EXPECT_NEAR(st.x, c.x, 1e-4) << c.a;
		EXPECT_NEAR(st.alpha, c.alpha, 1e-5) << c.a;
	}
	// Before its start a design is off to the right and brighter than
	// full: never half faded at the edge it enters from.
	for(float a = -40.0f; a < 0.0f; a += 0.5f) {
		DesignState st = credits_design_state(a);
		EXPECT_GT(st.x, 140.0f) << a;
		EXPECT_GT(st.alpha, 1.6f) << a;
		EXPECT_LT(st.completion, 0.0f) << a;
	}
}

TEST(CreditsTime, GlowPulsesBetweenZeroAndOne)
{
	const float pi = 3.14159265f;
	for(int k = 0; k < 20; k++) {
		EXPECT_NEAR(credits_glow(k * pi / 5.0f), 0.0f, 1e-4) << k;
		EXPECT_NEAR(credits_glow(k * pi / 5.4f), 0.0f, 1e-4) << k;
	}
	float highest = 0.0f;
	for(float s = 0.0f; s < 60.0f; s += 0.01f) {
		float g = credits_glow(s);
		ASSERT_GE(g, 0.0f) << s;
		ASSERT_LE(g, 1.0f) << s;
		highest = fmaxf(highest, g);
	}
	EXPECT_GT(highest, 0.95f);  // the two beats line up now and then
	EXPECT_FLOAT_EQ(credits_text_time(10.0f), 11.0f);
}

TEST(CreditsLayout, DesignsStayInsideTheirRangesAndUseEveryModel)
{
	srand(2007);
	std::set<int> models;
	float first = 100.0f, last = -1.0f;
	for(int i = 0; i < 20 * CREDITS_DESIGNS; i++) {
		DesignLayout d = credits_design_layout();
		ASSERT_GE(d.model, 0);
		ASSERT_LT(d.model, CREDITS_DESIGN_MODELS);
		models.insert(d.model);
		EXPECT_EQ(d.pos.x, 0.0f);
		EXPECT_GE(d.pos.y, -80.0f);
		EXPECT_LT(d.pos.y, 80.0f);
		EXPECT_GE(d.pos.z, 40.0f);
		EXPECT_LT(d.pos.z, 180.0f);
		EXPECT_GE(d.start, 0.0f);
		EXPECT_LT(d.start, 45.0f);
		// Whole milliseconds.
		EXPECT_NEAR(d.start * 1000.0f, roundf(d.start * 1000.0f), 1e-2) << d.start;
		EXPECT_GE(d.spin, -0.25f);
		EXPECT_LT(d.spin, 0.25f);
		first = fminf(first, d.start);
		last = fmaxf(last, d.start);
	}
	EXPECT_EQ(models.size(), 3u);
	// The entries spread over the whole 45 seconds.
	EXPECT_LT(first, 2.0f);
	EXPECT_GT(last, 43.0f);
}

// Three strokes as ribbons of two triangles per step, u running 0 to 1
// along each; every vertex carries its triangle-independent id in v.
TriMesh ribbons(int steps)
{
	std::vector<Vertex> verts;
	std::vector<Triangle> tris;
	for(int stroke = 0; stroke < 3; stroke++) {
		uint32_t base = verts.size();
		for(int k = 0; k <= steps; k++) {
			float u = (float)k / steps;
			for(int side = 0; side < 2; side++) {
				float id = (float)verts.size();
				verts.push_back(Vertex(Vector3(stroke * 10.0f + k, (float)side, 0.0f), u, id));
			}
		}
		for(int k = 0; k < steps; k++) {
			uint32_t a = base + 2 * k;
			tris.push_back(Triangle(a, a + 1, a + 2));
			tris.push_back(Triangle(a + 1, a + 3, a + 2));
		}
	}
	return TriMesh(verts.data(), verts.size(), tris.data(), tris.size());
}

// A triangle as the ids of its corners, whatever the mesh's numbering.
typedef std::array<float, 3> Corners;
Corners corners_of(const TriMesh &m, const Triangle &t)
{
	const Vertex *v = m.get_vertex_array()->get_data();
	return Corners{v[t.v[0]].tex[0].v, v[t.v[1]].tex[0].v, v[t.v[2]].tex[0].v};
}

float least_u(const TriMesh &m, const Triangle &t)
{
	const Vertex *v = m.get_vertex_array()->get_data();
	return fminf(v[t.v[0]].tex[0].u, fminf(v[t.v[1]].tex[0].u, v[t.v[2]].tex[0].u));
}

// Every triangle appears once, with the same corners over the model's own
// vertices, in the order of where it begins along its stroke, ties in the
// model's order; a design drawn up to compl takes the leading triangles
// that begin at most a little past it.
TEST(CreditsStrokeOrder, EveryTriangleOnceInStrokeOrder)
{
	TriMesh model = ribbons(7);  // 42 triangles
	const Triangle *tris = model.get_triangle_array()->get_data();
	unsigned long tcount = model.get_triangle_array()->get_count();
	std::map<Corners, unsigned long> index_of;
	for(unsigned long i = 0; i < tcount; i++) index_of[corners_of(model, tris[i])] = i;

	DesignStrokeOrder ordered = credits_design_stroke_order(model);
	const Triangle *ot = ordered.mesh.get_triangle_array()->get_data();
	ASSERT_EQ(ordered.mesh.get_triangle_array()->get_count(), tcount);
	ASSERT_EQ(ordered.first_u.size(), tcount);
	EXPECT_EQ(ordered.mesh.get_vertex_array()->get_count(), model.get_vertex_array()->get_count());

	std::set<unsigned long> seen;
	for(unsigned long i = 0; i < tcount; i++) {
		auto found = index_of.find(corners_of(ordered.mesh, ot[i]));
		ASSERT_NE(found, index_of.end()) << i;
		seen.insert(found->second);
		EXPECT_EQ(ordered.first_u[i], least_u(ordered.mesh, ot[i])) << i;
		if(i == 0) continue;
		EXPECT_LE(ordered.first_u[i - 1], ordered.first_u[i]) << i;
		if(ordered.first_u[i - 1] == ordered.first_u[i]) {
			EXPECT_LT(index_of[corners_of(ordered.mesh, ot[i - 1])], found->second) << i;
		}
	}
	EXPECT_EQ(seen.size(), tcount);

	// Each stroke has two triangles beginning at each of u = 0, 1/7, ... 6/7.
	struct { float completion; unsigned long count; } cases[] = {
		{-0.5f, 0}, {0.0f, 6}, {0.5f / 7, 6}, {1.0f / 7, 12}, {1.0f / 7 - 5e-4f, 12},
		{1.0f / 7 - 2e-3f, 6}, {0.999f, 42}, {1.0f, 42}, {3.0f, 42}};
	for(const auto &c : cases) {
		EXPECT_EQ(credits_design_triangles(ordered.first_u, c.completion), c.count) << c.completion;
	}
	EXPECT_TRUE(credits_design_stroke_order(TriMesh()).first_u.empty());
}

}  // namespace
