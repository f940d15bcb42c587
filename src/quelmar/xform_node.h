// Transform nodes: everything that is placed and animated in a scene. A node
// has its own position/rotation/scale/pivot record (its local PRS), a
// time-sorted keyframe track, procedural motion controllers and an optional
// parent; get_prs(time) combines them all into the node's placement.
//
// Times are unsigned 32-bit milliseconds carried in unsigned long. The
// all-ones value LOCAL_PRS_TIME is not a time: every operation that takes a
// time acts on the local PRS instead of a keyframe when given it.
//
// A PRS rotation q acts on vectors as the matrix q.get_rotation_matrix(),
// that is as the rotation by conjugate(q).
#ifndef QUELMAR_XFORM_NODE_H_
#define QUELMAR_XFORM_NODE_H_

#include <stdint.h>

#include <ostream>
#include <string>
#include <vector>

#include "math/vmath.h"
#include "quelmar/controller.h"

const unsigned long LOCAL_PRS_TIME = (unsigned long)-1;

// True for LOCAL_PRS_TIME, whether it arrives as all 64 or all 32 bits set.
inline bool is_local_prs_time(unsigned long time)
{
	return (uint32_t)time == 0xffffffffu;
}

class PRS {
public:
	Vector3 position;
	Quaternion rotation;
	Vector3 scale;
	Vector3 pivot;  // scaling and rotation happen about it

	PRS() : position(0.0f, 0.0f, 0.0f), scale(1.0f, 1.0f, 1.0f), pivot(0.0f, 0.0f, 0.0f) {}
	PRS(const Vector3 &pos, const Quaternion &rot,
			const Vector3 &scale = Vector3(1.0f, 1.0f, 1.0f),
			const Vector3 &pivot = Vector3(0.0f, 0.0f, 0.0f))
		: position(pos), rotation(rot), scale(scale), pivot(pivot) {}

	// T(pivot)·T(position)·R·S·T(-pivot): a point is scaled and rotated
	// about the pivot, then moved by the position.
	Matrix4x4 get_xform_matrix() const;
};

// "p: [x y z] r: (s, [x y z]) s: [x y z]".
std::ostream &operator<<(std::ostream &out, const PRS &prs);

// Position a.position + b.position, rotation b.rotation·a.rotation, scale
// a.scale ⊙ b.scale, pivot a.pivot.
PRS combine_prs(const PRS &a, const PRS &b);
// The child placed in the parent's space: position (R·child.position +
// parent.position) ⊙ parent.scale with R the parent's rotation matrix,
// rotation parent.rotation·child.rotation, scale child.scale ⊙ parent.scale,
// the child's pivot.
PRS inherit_prs(const PRS &child, const PRS &parent);

// Keyframes compare by time alone.
class Keyframe {
public:
	PRS prs;
	unsigned long time;

	Keyframe() : time(0) {}
	Keyframe(const PRS &prs, unsigned long time) : prs(prs), time(time) {}
};

inline bool operator<(const Keyframe &a, const Keyframe &b) { return a.time < b.time; }
inline bool operator==(const Keyframe &a, const Keyframe &b) { return a.time == b.time; }

// The controller list a controller goes to. Fixed to int, so that an
// unknown type is a valid value (adding under it changes no list).
enum ControllerType : int { CTRL_TRANSLATION, CTRL_ROTATION, CTRL_SCALING };

class XFormNode {
public:
	std::string name;      // the scene loader matches nodes by it
	XFormNode *parent;     // not owned; set directly by the scene loader and parts
	std::vector<XFormNode*> children;  // not owned; filled by the scene loader

	XFormNode();
	virtual ~XFormNode();

	// Appends a copy to the list of that type (none for an unknown type).
	virtual void add_controller(MotionController ctrl, ControllerType type);
	// The translation list for CTRL_TRANSLATION, the rotation list for
	// CTRL_ROTATION, the scaling list for anything else.
	virtual std::vector<MotionController> *get_controllers(ControllerType type);

	// A key at an existing time replaces that key's PRS; otherwise the key is
	// inserted in time order.
	virtual void add_keyframe(const Keyframe &key);
	// The key at exactly that time, or null.
	virtual Keyframe *get_keyframe(unsigned long time);
	// Removes the key at exactly that time, if any.
	virtual void delete_keyframe(unsigned long time);
	// For editing in place: the caller keeps the keys sorted by time, at most
	// one per time.
	virtual std::vector<Keyframe> *get_keyframes();

	// How a time maps onto the range of the keys; TIME_CLAMP by default.
	virtual void set_timeline_mode(TimelineMode mode);

	// The editing operations change the local PRS for LOCAL_PRS_TIME, else the
	// key at exactly that time; with no key there, they change nothing.
	virtual void set_position(const Vector3 &pos, unsigned long time);
	virtual void set_rotation(const Quaternion &rot, unsigned long time);
	// Euler angles: Q(x)·Q(y)·Q(z) about the unit axes.
	virtual void set_rotation(const Vector3 &euler, unsigned long time);
	virtual void set_scaling(const Vector3 &scale, unsigned long time);
	virtual void set_pivot(const Vector3 &pivot);

	// Members of get_prs(time).
	virtual Vector3 get_position(unsigned long time) const;
	virtual Quaternion get_rotation(unsigned long time) const;
	virtual Vector3 get_scaling(unsigned long time) const;
	virtual Vector3 get_pivot() const;

	virtual void translate(const Vector3 &v, unsigned long time);
	// rotation = q·rotation.
	virtual void rotate(const Quaternion &q, unsigned long time);
	virtual void rotate(const Vector3 &euler, unsigned long time);
	// By the rotation q whose get_rotation_matrix() is m (m a rotation).
	virtual void rotate(const Matrix3x3 &m, unsigned long time);
	// Component-wise.
	virtual void scale(const Vector3 &s, unsigned long time);

	virtual void reset_position(unsigned long time);
	virtual void reset_rotation(unsigned long time);
	virtual void reset_scaling(unsigned long time);
	virtual void reset_xform(unsigned long time);

	// The node's own transform as it is, for code that changes it for a
	// while and puts it back exactly.
	const PRS &get_local_prs() const { return local_prs; }
	void set_local_prs(const PRS &prs) { local_prs = prs; }

	// The node's complete placement at the time: local PRS, the keyframe track
	// interpolated at the mapped time, the controllers at the unmapped time,
	// then placed into the parent's placement at the same time. For
	// LOCAL_PRS_TIME, the local PRS simply combined with the parent's.
	virtual PRS get_prs(unsigned long time) const;

	int get_key_count() const { return (int)keys.size(); }
	TimelineMode get_timeline_mode() const { return timeline_mode; }

	// The key in keys[start..end] nearest to the time, a tie going to the
	// later key; null when there are no keys or the range is not valid.
	Keyframe *get_nearest_key(int start, int end, unsigned long time);
	const Keyframe *get_nearest_key(int start, int end, unsigned long time) const;
	// The keys around the time: *k1 and *k2 with k1.time < time < k2.time,
	// or *k1 alone (k2 null) on an exact hit, before the first key or after
	// the last. Both null when there are no keys.
	void get_key_interval(unsigned long time, const Keyframe **k1,
			const Keyframe **k2) const;

protected:
	PRS local_prs;
	std::vector<Keyframe> keys;
	std::vector<MotionController> translation_controllers;
	std::vector<MotionController> rotation_controllers;
	std::vector<MotionController> scaling_controllers;
	TimelineMode timeline_mode;
	bool use_controllers;

private:
	// The PRS the editing operations act on at the time, or null.
	PRS *target_prs(unsigned long time);
	int nearest_key_index(int start, int end, unsigned long time) const;
};

#endif  // QUELMAR_XFORM_NODE_H_
