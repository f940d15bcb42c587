// The time-driven behaviour of the box and platform parts, checked without
// rendering: the blob's walls, path share, slide-in and outline, its field,
// and the swing of the platform part's sparks.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include "p_box.h"
#include "p_plat.h"
#include "p_tunnel.h"
#include "quelmar/xform_node.h"

namespace {

// ---- box ----

TEST(BoxTime, WallsComeInAfterTheTunnelAndTheBlobGrowsWithThem)
{
	ASSERT_FLOAT_EQ(tunnel_duration, 8.0f);
	struct Case {
		float s, walls, scale;
	} cases[] = {
		{0.0f, 0.0f, 0.8f},
		{8.0f, 0.0f, 0.8f},
		{8.5f, 0.0f, 0.8f},    // the walls start here
		{9.0f, 0.25f, 0.85f},
		{9.5f, 0.5f, 0.9f},
		{10.5f, 1.0f, 1.0f},   // fully on
		{60.0f, 1.0f, 1.0f},
	};
	for(const Case &c : cases) {
		float w = box_wall_weight(c.s);
		EXPECT_NEAR(w, c.walls, 1e-5f) << c.s;
		EXPECT_NEAR(box_path_scale(w), c.scale, 1e-5f) << c.s;
	}
	// Exactly zero before, so the field is the sources' alone; exactly one
	// after, so the sources follow the spheres exactly.
	EXPECT_EQ(box_wall_weight(8.49f), 0.0f);
	EXPECT_EQ(box_path_scale(box_wall_weight(10.5f)), 1.0f);
	EXPECT_EQ(box_path_scale(box_wall_weight(11.0f)), 1.0f);
	EXPECT_EQ(box_path_scale(0.0f), 0.8f);
}

TEST(BoxTime, BlobSlidesInOverTwoSecondsAndStays)
{
	struct Case {
		float s, z;
	} cases[] = {
		{0.0f, -50.0f}, {1.0f, -25.0f}, {1.9f, -2.5f}, {2.0f, 0.0f}, {30.0f, 0.0f},
	};
	for(const Case &c : cases) {
		Vector3 p = box_blob_position(c.s);
		EXPECT_EQ(p.x, 0.0f);
		EXPECT_EQ(p.y, 0.0f);
		EXPECT_NEAR(p.z, c.z, 1e-4f) << c.s;
	}
	EXPECT_FLOAT_EQ(box_blob_angle(3.0f), 1.5f);
}

TEST(BoxTime, OutlineWidthSwingsWithThePulse)
{
	const float period = 4.0f * (float)M_PI;
	EXPECT_FLOAT_EQ(box_pulse(0.0f), 0.5f);
	EXPECT_FLOAT_EQ(box_outline_width(0.0f), 4.0f);
	// Pulse 1: no outline; pulse 0: eight pixels.
	EXPECT_NEAR(box_pulse(period / 4.0f), 1.0f, 1e-6f);
	EXPECT_NEAR(box_outline_width(period / 4.0f), 0.0f, 1e-5f);
	EXPECT_NEAR(box_pulse(period * 0.75f), 0.0f, 1e-6f);
	EXPECT_NEAR(box_outline_width(period * 0.75f), 8.0f, 1e-5f);
	for(float s = 0.0f; s < 30.0f; s += 0.77f) {
		float w = box_outline_width(s);
		EXPECT_GE(w, 0.0f) << s;
		EXPECT_LE(w, 8.0f) << s;
		EXPECT_NEAR(box_outline_width(s + period), w, 1e-3f) << s;
	}
}

// The packed evaluation the part installs must give the very same floats
// as the plain sum: the surface and its normals are made from them.
TEST(BoxField, PackedFieldAgreesToTheLastBit)
{
	const MetaSource src[4] = {
		{Vector3(1.1f, -0.3f, 2.0f), 1.6f},
		{Vector3(-2.4f, 0.7f, -0.9f), 1.3f},
		{Vector3(0.2f, 2.9f, -1.7f), 1.8f},
		{Vector3(-0.6f, -2.2f, 0.4f), 1.4f},
	};
	MetaSources4 packed = pack_sources(src);
	unsigned int seed = 12345;
	auto coord = [&seed]() {
		seed = seed * 1103515245u + 12345u;
		return ((seed >> 8) & 0xffff) / 65535.0f * 11.3f - 5.65f;
	};
	for(float walls : {0.0f, 0.37f, 1.0f}) {
		for(int i = 0; i < 20000; i++) {
			Vector3 p(coord(), coord(), coord());
			// Every hundredth point right on a source: both give infinity.
			if(i % 100 == 0) p = src[i / 100 % 4].pos;
			float plain = metaball_field(p, src, 4, walls);
			float fast = metaball_field4(p, packed, walls);
			ASSERT_EQ(memcmp(&plain, &fast, sizeof plain), 0)
					<< "at " << p.x << ", " << p.y << ", " << p.z << " walls " << walls
					<< ": " << plain << " against " << fast;
		}
	}
}

TEST(BoxField, SourcesAreInverseSquareAndWallsSitOutsideTheGrid)
{
	const MetaSource src[2] = {
		{Vector3(1, 0, 0), 1.6f},
		{Vector3(-2, 0, 0), 1.3f},
	};
	// Sources alone: each energy over the squared distance.
	EXPECT_FLOAT_EQ(metaball_field(Vector3(0, 0, 0), src, 2, 0.0f), 1.6f + 1.3f / 4.0f);
	EXPECT_FLOAT_EQ(metaball_field(Vector3(1, 2, 0), src, 1, 0.0f), 1.6f / 4.0f);
	// Walls off add nothing even beside a wall.
	EXPECT_FLOAT_EQ(metaball_field(Vector3(5.6f, 0, 0), src, 1, 0.0f), 1.6f / (4.6f * 4.6f));

	// Six walls at ±6.75: at the centre each adds 1 / 6.75².
	const float d2 = BOX_WALL_DIST * BOX_WALL_DIST;
	EXPECT_FLOAT_EQ(metaball_field(Vector3(0, 0, 0), src, 0, 1.0f), 6.0f / d2);
	EXPECT_FLOAT_EQ(metaball_field(Vector3(0, 0, 0), src, 0, 0.5f), 3.0f / d2);
	// At the grid's faces the walls alone reach the surface's threshold of
	// 0.8, so a full-weight blob is pushed out to the box; at its centre
	// they do not.
	for(Vector3 p : {Vector3(5.65f, 0, 0), Vector3(0, -5.65f, 0), Vector3(0, 0, 5.65f)}) {
		EXPECT_GT(metaball_field(p, src, 0, 1.0f), 0.8f);
	}
	EXPECT_LT(metaball_field(Vector3(0, 0, 0), src, 0, 1.0f), 0.8f);
	// Symmetric in every axis.
	EXPECT_FLOAT_EQ(metaball_field(Vector3(3, -1, 2), src, 0, 1.0f),
			metaball_field(Vector3(-3, 1, -2), src, 0, 1.0f));
}

// ---- platforms ----

TEST(PlatTime, SparksSwingAroundTheirPost)
{
	XFormNode node;
	node.set_position(Vector3(0, 80, 0), LOCAL_PRS_TIME);
	add_spark_swing(&node);

	for(unsigned long msec : {0ul, 1000ul, 2500ul, 7321ul}) {
		double t = msec / 1000.0;
		Vector3 p = node.get_position(msec);
		EXPECT_NEAR(p.x, 100.0 * sin(t), 1e-3) << msec;
		EXPECT_NEAR(p.y, 80.0 + 20.0 * sin(1.8 * t), 1e-3) << msec;
		EXPECT_NEAR(p.z, 75.0 * cos(1.5 * t), 1e-3) << msec;
	}
	// The start: straight ahead of the post.
	Vector3 p0 = node.get_position(0);
	EXPECT_FLOAT_EQ(p0.x, 0.0f);
	EXPECT_FLOAT_EQ(p0.y, 80.0f);
	EXPECT_FLOAT_EQ(p0.z, 75.0f);
}

}  // namespace
