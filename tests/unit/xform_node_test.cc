/*
 * Tests how XFormNode works out a PRS (position, rotation, scale, pivot) at a time, from four
 * sources: the local PRS, keyframes interpolated under a timeline mode, controllers, and a parent
 * node. vec_near and same_rotation compare results within a tolerance, and the Track fixture gives
 * a two-key track to edit and read. The tests show how the sources combine: key and local
 * positions add and scales multiply, controllers read the unmapped time, and a parent turns and
 * scales its child only at real times. At LOCAL_PRS_TIME a node shows its local PRS alone.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <sstream>

#include "quelmar/xform_node.h"

namespace {

::testing::AssertionResult vec_near(const Vector3 &a, const Vector3 &b, float tol = 1e-5f)
{
	// Each axis is checked on its own against the tolerance, not the length of the difference, so
	// one bad axis fails even when the others are exact.
	if(fabsf(a.x - b.x) <= tol && fabsf(a.y - b.y) <= tol && fabsf(a.z - b.z) <= tol) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << a << " is not " << b;
}

// Equal as rotations: q and -q are the same one.
::testing::AssertionResult same_rotation(const Quaternion &a, const Quaternion &b,
		float tol = 1e-5f)
{
	// A |dot| near 1 means the same rotation up to sign, but a quaternion that is not unit length
	// could also reach it, so a's length is checked as well.
	float d = fabsf(a.s * b.s + dot_product(a.v, b.v));
	if(fabsf(d - 1) <= tol && fabsf(a.length() - 1) <= tol) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << a << " is not the rotation " << b;
}

const Vector3 x_axis(1, 0, 0), y_axis(0, 1, 0), z_axis(0, 0, 1);

Keyframe key_at(const Vector3 &pos, unsigned long time)
{
	// Only the position and the time vary; the rotation is the identity.
	return Keyframe(PRS(pos, Quaternion()), time);
}

// A node with keys at 0 and 1000 ms moving from the origin to (10, 0, 0).
class Track : public ::testing::Test {
protected:
	void SetUp() override
	{
		// Keys are at 0 and 1000 ms, so reads at 250, 500 and 1250 land between them or past the
		// end.
		node.add_keyframe(key_at(Vector3(0, 0, 0), 0));
		node.add_keyframe(key_at(Vector3(10, 0, 0), 1000));
	}
	XFormNode node;
};

TEST(XFormNode, PlainNodeIsItsLocalPrs)
{
	XFormNode node;
	// Clamp is the default mode, which the Track tests rely on until they switch modes.
	EXPECT_EQ(node.get_timeline_mode(), TIME_CLAMP);
	node.set_position(Vector3(1, 2, 3), LOCAL_PRS_TIME);
	node.set_rotation(Vector3(0, 0, half_pi), LOCAL_PRS_TIME);
	node.set_scaling(Vector3(2, 2, 2), LOCAL_PRS_TIME);
	node.set_pivot(Vector3(0, 1, 0));
	// With no keys, every time gives the same local PRS, including LOCAL_PRS_TIME and the 32-bit
	// all-ones value.
	for(unsigned long t : {0ul, 500ul, 123456ul, LOCAL_PRS_TIME, 0xfffffffful}) {
		PRS prs = node.get_prs(t);
		EXPECT_EQ(prs.position, Vector3(1, 2, 3)) << "t = " << t;
		EXPECT_TRUE(same_rotation(prs.rotation, Quaternion(z_axis, half_pi)));
		EXPECT_EQ(prs.scale, Vector3(2, 2, 2));
		EXPECT_EQ(prs.pivot, Vector3(0, 1, 0));
	}
	EXPECT_EQ(node.get_position(5), Vector3(1, 2, 3));
	EXPECT_EQ(node.get_scaling(5), Vector3(2, 2, 2));
	EXPECT_EQ(node.get_pivot(), Vector3(0, 1, 0));
}

TEST_F(Track, InterpolatesAndMapsTime)
{
	// 250 ms is a quarter of the way from 0 to 1000, so x = 10 × 0.25 = 2.5.
	EXPECT_TRUE(vec_near(node.get_position(250), Vector3(2.5f, 0, 0)));
	EXPECT_TRUE(vec_near(node.get_position(1000), Vector3(10, 0, 0)));
	// Clamp holds the last key past its time.
	EXPECT_TRUE(vec_near(node.get_position(5000), Vector3(10, 0, 0)));
	node.set_timeline_mode(TIME_WRAP);
	// Wrap maps 1250 back to 250, giving 2.5.
	EXPECT_TRUE(vec_near(node.get_position(1250), Vector3(2.5f, 0, 0)));
	node.set_timeline_mode(TIME_PINGPONG);
	// Ping-pong runs backwards after 1000: 1250 becomes 750, giving 7.5.
	EXPECT_TRUE(vec_near(node.get_position(1250), Vector3(7.5f, 0, 0)));

	// Keys combine with the local PRS: positions add, scales multiply.
	node.get_keyframe(1000)->prs.scale = Vector3(3, 3, 3);
	node.set_timeline_mode(TIME_CLAMP);
	node.set_position(Vector3(0, 1, 0), LOCAL_PRS_TIME);
	node.set_scaling(Vector3(2, 2, 2), LOCAL_PRS_TIME);
	// At 500 the keyed position (5, 0, 0) plus the local (0, 1, 0) gives (5, 1, 0). The keyed
	// scale, halfway from 1 to 3, is 2, and times the local 2 that gives 4.
	PRS prs = node.get_prs(500);
	EXPECT_TRUE(vec_near(prs.position, Vector3(5, 1, 0)));
	EXPECT_TRUE(vec_near(prs.scale, Vector3(4, 4, 4)));
	// The local PRS alone at LOCAL_PRS_TIME.
	EXPECT_EQ(node.get_position(LOCAL_PRS_TIME), Vector3(0, 1, 0));
}

TEST_F(Track, AddGetDeleteKeys)
{
	node.add_keyframe(key_at(Vector3(7, 7, 7), 1000));
	EXPECT_EQ(node.get_key_count(), 2) << "same time replaces";
	EXPECT_EQ(node.get_keyframe(1000)->prs.position, Vector3(7, 7, 7));
	EXPECT_EQ(node.get_keyframe(1000)->time, 1000ul);

	node.add_keyframe(key_at(Vector3(1, 0, 0), 500));
	node.add_keyframe(key_at(Vector3(2, 0, 0), 3000));
	node.add_keyframe(key_at(Vector3(3, 0, 0), 200));
	// This reference is to the node's own vector. Keys added out of order (500, 3000, 200) come
	// out strictly ascending by time.
	std::vector<Keyframe> &keys = *node.get_keyframes();
	ASSERT_EQ(keys.size(), 5u);
	for(size_t i = 1; i < keys.size(); i++) {
		EXPECT_LT(keys[i - 1].time, keys[i].time);
	}

	// Lookup needs the exact time. Deleting a time that has no key leaves the count unchanged.
	EXPECT_EQ(node.get_keyframe(501), nullptr);
	node.delete_keyframe(501);
	EXPECT_EQ(node.get_key_count(), 5);
	node.delete_keyframe(500);
	EXPECT_EQ(node.get_key_count(), 4);
	EXPECT_EQ(node.get_keyframe(500), nullptr);
}

TEST(XFormNode, DeletingTheOnlyKeyRestoresLocalPrs)
{
	XFormNode node;
	EXPECT_EQ(node.get_keyframe(0), nullptr);
	node.set_position(Vector3(1, 1, 1), LOCAL_PRS_TIME);
	node.add_keyframe(key_at(Vector3(5, 0, 0), 100));
	// A single key applies at time 0 as well, under clamp, and adds to the local (1, 1, 1) to give
	// (6, 1, 1).
	EXPECT_EQ(node.get_position(0), Vector3(6, 1, 1));
	node.delete_keyframe(100);
	EXPECT_EQ(node.get_key_count(), 0);
	EXPECT_EQ(node.get_position(0), Vector3(1, 1, 1));
}

TEST(XFormNode, NearestKey)
{
	XFormNode node;
	// An empty node has no nearest key.
	EXPECT_EQ(node.get_nearest_key(0, 0, 10), nullptr);
	for(unsigned long t : {0ul, 100ul, 200ul, 400ul, 1000ul}) {
		node.add_keyframe(key_at(Vector3(), t));
	}
	struct { unsigned long t; unsigned long key; } cases[] = {
		{0, 0}, {49, 0}, {50, 100}, {51, 100}, {150, 200}, {300, 400}, {299, 200},
		{700, 1000}, {699, 400}, {5000, 1000}, {400, 400},
	};
	for(auto &c : cases) {
		// The search covers key indices 0 to 4 inclusive. A time exactly halfway goes to the later
		// key: 50 gives 100, 300 gives 400, 700 gives 1000.
		const Keyframe *k = node.get_nearest_key(0, 4, c.t);
		ASSERT_NE(k, nullptr);
		EXPECT_EQ(k->time, c.key) << "t = " << c.t;
	}
	// A range of one index returns that key whatever the time.
	EXPECT_EQ(node.get_nearest_key(3, 3, 0)->time, 400ul);
	// An index past the last key, or a negative start, gives null rather than clamping.
	EXPECT_EQ(node.get_nearest_key(0, 5, 0), nullptr) << "range past the keys";
	EXPECT_EQ(node.get_nearest_key(-1, 4, 0), nullptr);

	const Keyframe *k1, *k2;
	// The interval is the pair of keys around the time. At a key's exact time, or after the last
	// key, the second key is null.
	node.get_key_interval(150, &k1, &k2);
	ASSERT_TRUE(k1 && k2);
	EXPECT_EQ(k1->time, 100ul);
	EXPECT_EQ(k2->time, 200ul);
	node.get_key_interval(200, &k1, &k2);
	EXPECT_EQ(k1->time, 200ul);
	EXPECT_EQ(k2, nullptr);
	node.get_key_interval(2000, &k1, &k2);
	EXPECT_EQ(k1->time, 1000ul);
	EXPECT_EQ(k2, nullptr);
}

TEST_F(Track, EditingTargetsLocalPrsOrAnExactKey)
{
	// There is no key at 500, so these edits change nothing, and the reads still give the
	// interpolated values.
	node.set_position(Vector3(9, 9, 9), 500);
	node.translate(Vector3(1, 1, 1), 500);
	node.scale(Vector3(2, 2, 2), 500);
	node.rotate(Vector3(1, 0, 0), 500);
	EXPECT_TRUE(vec_near(node.get_position(500), Vector3(5, 0, 0))) << "no key at 500";
	EXPECT_TRUE(vec_near(node.get_scaling(500), Vector3(1, 1, 1)));
	EXPECT_TRUE(same_rotation(node.get_rotation(500), Quaternion()));

	// At 1000 there is an exact key, so set then translate gives (20, 4, 0), and scale multiplies
	// the key's 1 into (2, 3, 4).
	node.set_position(Vector3(20, 0, 0), 1000);
	node.translate(Vector3(0, 4, 0), 1000);
	node.scale(Vector3(2, 3, 4), 1000);
	EXPECT_TRUE(vec_near(node.get_position(1000), Vector3(20, 4, 0)));
	EXPECT_TRUE(vec_near(node.get_scaling(1000), Vector3(2, 3, 4)));

	// The local offset adds on top of the key: (20, 4, 0) + (0, 0, 1).
	node.set_position(Vector3(0, 0, 1), LOCAL_PRS_TIME);
	EXPECT_TRUE(vec_near(node.get_position(1000), Vector3(20, 4, 1)));
	// LOCAL_PRS_TIME also arrives as a 32-bit all-ones value.
	node.translate(Vector3(0, 0, 1), 0xfffffffful);
	// The local position was (0, 0, 1) and the translate adds (0, 0, 1).
	EXPECT_TRUE(vec_near(node.get_position(LOCAL_PRS_TIME), Vector3(0, 0, 2)));

	// Resetting the key at 1000 leaves only the local PRS: position (0, 0, 2) and scale 1.
	node.reset_xform(1000);
	EXPECT_TRUE(vec_near(node.get_position(1000), Vector3(0, 0, 2)));
	EXPECT_TRUE(vec_near(node.get_scaling(1000), Vector3(1, 1, 1)));
}

TEST(XFormNode, RotationEditing)
{
	XFormNode node;
	// Euler angles compose as Q(x)·Q(y)·Q(z).
	Vector3 euler(0.3f, -0.7f, 1.1f);
	node.set_rotation(euler, LOCAL_PRS_TIME);
	Quaternion expected = Quaternion(x_axis, 0.3f) * Quaternion(y_axis, -0.7f) *
		Quaternion(z_axis, 1.1f);
	EXPECT_TRUE(same_rotation(node.get_rotation(LOCAL_PRS_TIME), expected));

	node.rotate(Quaternion(y_axis, 0.5f), LOCAL_PRS_TIME);
	// Rotating by a quaternion premultiplies, so the new rotation goes on the left of the old one.
	expected = Quaternion(y_axis, 0.5f) * expected;
	EXPECT_TRUE(same_rotation(node.get_rotation(LOCAL_PRS_TIME), expected));

	// Rotating by Euler angles also premultiplies.
	node.rotate(Vector3(0, 0, 0.25f), LOCAL_PRS_TIME);
	expected = Quaternion(z_axis, 0.25f) * expected;
	EXPECT_TRUE(same_rotation(node.get_rotation(LOCAL_PRS_TIME), expected));

	node.reset_rotation(LOCAL_PRS_TIME);
	// Resetting gives the identity exactly, not just within a tolerance.
	EXPECT_EQ(node.get_rotation(LOCAL_PRS_TIME), Quaternion());
}

TEST(XFormNode, RotateByMatrixKeepsTheRotationsSign)
{
	// Rotations with negative components, and half turns where the scalar
	// part vanishes.
	Quaternion cases[] = {
		Quaternion(z_axis, -1.0f),
		Quaternion(Vector3(1, -2, 3).normalized(), 2.0f),
		Quaternion(Vector3(-1, 1, 0).normalized(), pi),
		Quaternion(y_axis, pi),
		Quaternion(Vector3(0.2f, 0.3f, -0.9f).normalized(), 3.0f),
		Quaternion(),
	};
	for(const Quaternion &q : cases) {
		XFormNode node;
		// The matrix is turned back into a quaternion. The result must match q up to sign and have
		// s ≥ 0, even for half turns, where s is 0.
		node.rotate(q.get_rotation_matrix(), LOCAL_PRS_TIME);
		Quaternion got = node.get_rotation(LOCAL_PRS_TIME);
		EXPECT_TRUE(same_rotation(got, q, 1e-4f)) << q;
		EXPECT_GE(got.s, 0);
	}
}

TEST(XFormNode, ShortestArcBetweenKeys)
{
	XFormNode node;
	Quaternion q1(z_axis, 0.2f);
	// The same rotation as Q(z, 1.0), stored with the opposite sign: the dot
	// product with q1 is negative.
	Quaternion q2 = -Quaternion(z_axis, 1.0f);
	// The premise of the test: without a negative dot, the long way round would not arise.
	ASSERT_LT(q1.s * q2.s + dot_product(q1.v, q2.v), 0);
	node.add_keyframe(Keyframe(PRS(Vector3(), q1), 0));
	node.add_keyframe(Keyframe(PRS(Vector3(), q2), 1000));

	EXPECT_TRUE(same_rotation(node.get_rotation(0), q1));
	EXPECT_TRUE(same_rotation(node.get_rotation(1000), q2));
	// Along the short arc the angle is 0.2 + 0.8 f; for example t = 500 gives 0.6 rad about z.
	for(unsigned long t : {1ul, 250ul, 500ul, 999ul}) {
		float f = t / 1000.0f;
		Quaternion got = node.get_rotation(t);
		EXPECT_NEAR(got.length(), 1, 1e-5f);
		// Along the 0.8 radian arc, not the long way round.
		EXPECT_TRUE(same_rotation(got, Quaternion(z_axis, 0.2f + 0.8f * f), 1e-4f))
			<< "t = " << t << ": " << got;
	}
}

TEST(XFormNode, ControllersInPrs)
{
	XFormNode node;
	node.set_position(Vector3(1, 0, 0), LOCAL_PRS_TIME);

	// A linear controller gives its slope times the time in seconds. At 2000 ms the two
	// translation controllers give (0, 4, 0) and (0, 0, 2), which add to the local (1, 0, 0).
	MotionController move(CTRL_LIN, TIME_FREE);
	move.set_slope(Vector3(0, 2, 0));
	MotionController also(CTRL_LIN, TIME_FREE);
	also.set_slope(Vector3(0, 0, 1));
	node.add_controller(move, CTRL_TRANSLATION);
	node.add_controller(also, CTRL_TRANSLATION);

	MotionController spin(CTRL_LIN, TIME_FREE);
	spin.set_slope(Vector3(0, 0, 0.5f));
	// Spinning at 0.5 for 2 s gives 1 rad about z.
	node.add_controller(spin, CTRL_ROTATION);

	MotionController grow(CTRL_LIN, TIME_FREE);
	grow.set_origin(1);
	node.add_controller(grow, CTRL_SCALING);
	// Each grow controller gives 3 at 2000 ms, and scaling controllers multiply: 3 × 3 = 9.
	node.add_controller(grow, CTRL_SCALING);
	// An unknown type adds to none of the three lists (scaling still holds two), while
	// get_controllers maps it to the scaling list.
	node.add_controller(grow, (ControllerType)9);

	EXPECT_EQ(node.get_controllers(CTRL_TRANSLATION)->size(), 2u);
	EXPECT_EQ(node.get_controllers(CTRL_ROTATION)->size(), 1u);
	EXPECT_EQ(node.get_controllers(CTRL_SCALING)->size(), 2u);
	EXPECT_EQ(node.get_controllers((ControllerType)9), node.get_controllers(CTRL_SCALING));

	PRS prs = node.get_prs(2000);
	EXPECT_TRUE(vec_near(prs.position, Vector3(1, 4, 2)));
	EXPECT_TRUE(same_rotation(prs.rotation, Quaternion(z_axis, 1)));
	EXPECT_TRUE(vec_near(prs.scale, Vector3(9, 9, 9)));

	// Controllers take the unmapped time, whatever the node's mode.
	node.add_keyframe(key_at(Vector3(), 0));
	// Under clamp the keys would map 2000 to 100, but the controllers still give (1, 4, 2) because
	// they read 2000 itself.
	node.add_keyframe(key_at(Vector3(), 100));
	EXPECT_TRUE(vec_near(node.get_position(2000), Vector3(1, 4, 2)));
	// And none at LOCAL_PRS_TIME.
	EXPECT_TRUE(vec_near(node.get_position(LOCAL_PRS_TIME), Vector3(1, 0, 0)));
}

TEST(XFormNode, ParentInheritance)
{
	XFormNode parent, child;
	child.parent = &parent;
	parent.set_position(Vector3(1, 0, 0), LOCAL_PRS_TIME);
	parent.set_rotation(Quaternion(z_axis, half_pi), LOCAL_PRS_TIME);
	parent.set_scaling(Vector3(2, 2, 2), LOCAL_PRS_TIME);
	child.set_position(Vector3(1, 0, 0), LOCAL_PRS_TIME);
	child.set_scaling(Vector3(1, 3, 1), LOCAL_PRS_TIME);

	// At a real time the child's position turns with the parent, and the
	// parent's scale scales the parent's position too.
	Vector3 rotated = Vector3(1, 0, 0).transformed(Quaternion(z_axis, half_pi).get_rotation_matrix());
	// The child's (1, 0, 0), turned by the parent's quarter turn, is (0, -1, 0). Adding the
	// parent's (1, 0, 0) gives (1, -1, 0), and the parent's scale of 2 makes it (2, -2, 0). The
	// scales multiply: (1, 3, 1) × 2 = (2, 6, 2).
	PRS prs = child.get_prs(0);
	EXPECT_TRUE(vec_near(prs.position, (rotated + Vector3(1, 0, 0)) * 2));
	EXPECT_TRUE(vec_near(prs.position, Vector3(2, -2, 0)));
	EXPECT_TRUE(same_rotation(prs.rotation, Quaternion(z_axis, half_pi)));
	EXPECT_TRUE(vec_near(prs.scale, Vector3(2, 6, 2)));

	// At LOCAL_PRS_TIME the two combine additively, without rotation.
	prs = child.get_prs(LOCAL_PRS_TIME);
	// Here 1 + 1 = 2 on x: neither the parent's turn nor its scale touches the position.
	EXPECT_TRUE(vec_near(prs.position, Vector3(2, 0, 0)));
	EXPECT_TRUE(vec_near(prs.scale, Vector3(2, 6, 2)));

	// The parent's own animation reaches the child at the same time.
	parent.add_keyframe(key_at(Vector3(0, 0, 0), 0));
	parent.add_keyframe(key_at(Vector3(0, 0, 10), 1000));
	// The parent's key at 500 is (0, 0, 5), which the parent's scale doubles to (0, 0, 10), added
	// to (2, -2, 0).
	EXPECT_TRUE(vec_near(child.get_position(500), Vector3(2, -2, 10)));
}

TEST(PRS, XformMatrix)
{
	PRS pivoted(Vector3(), Quaternion(), Vector3(2, 2, 2), Vector3(1, 0, 0));
	// The pivot itself stays put. (2, 0, 0) lies 1 from the pivot, which the scale makes 2, so it
	// lands on 3.
	Matrix4x4 m = pivoted.get_xform_matrix();
	EXPECT_TRUE(vec_near(Vector3(1, 0, 0).transformed(m), Vector3(1, 0, 0)));
	EXPECT_TRUE(vec_near(Vector3(2, 0, 0).transformed(m), Vector3(3, 0, 0)));

	// Scale, then rotate (by the same matrix inherit_prs uses), then move;
	// all about the pivot.
	PRS full(Vector3(5, 0, 0), Quaternion(z_axis, half_pi), Vector3(2, 1, 1), Vector3(0, 1, 0));
	m = full.get_xform_matrix();
	Vector3 p(1, 1, 0);
	Vector3 expected = ((p - full.pivot) * full.scale).transformed(
		full.rotation.get_rotation_matrix()) + full.position + full.pivot;
	EXPECT_TRUE(vec_near(p.transformed(m), expected));
	// p - pivot = (1, 0, 0), scaled to (2, 0, 0), turned to (0, -2, 0), then moved by (5, 0, 0)
	// and the pivot (0, 1, 0).
	EXPECT_TRUE(vec_near(p.transformed(m), Vector3(5, -1, 0)));
}

TEST(PRS, CombineAndPrint)
{
	PRS a(Vector3(1, 2, 3), Quaternion(x_axis, 0.5f), Vector3(2, 2, 2), Vector3(7, 7, 7));
	PRS b(Vector3(1, 1, 1), Quaternion(y_axis, 0.5f), Vector3(1, 2, 3), Vector3(9, 9, 9));
	// Positions add, rotations compose as b·a, scales multiply, and the pivot comes from a alone.
	PRS c = combine_prs(a, b);
	EXPECT_EQ(c.position, Vector3(2, 3, 4));
	EXPECT_TRUE(same_rotation(c.rotation, b.rotation * a.rotation));
	EXPECT_EQ(c.scale, Vector3(2, 4, 6));
	EXPECT_EQ(c.pivot, Vector3(7, 7, 7));

	std::ostringstream out;
	out << PRS();
	// The printed form leaves out the pivot.
	EXPECT_EQ(out.str(), "p: [0 0 0] r: (1, [0 0 0]) s: [1 1 1]");
}

}  // namespace
