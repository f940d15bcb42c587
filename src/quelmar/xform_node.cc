/*
 * Implements PRS composition and the keyframe editing and evaluation of XFormNode. The keys stay
 * sorted by time, and one binary search, nearest_key_index, serves the nearest-key lookup, the key
 * interval and the add, get and delete of keyframes. Every editing operation goes through
 * target_prs, which picks the local PRS for LOCAL_PRS_TIME and otherwise only a key at exactly
 * that time. get_prs evaluates the parent first, then layers the local PRS, the interpolated key
 * track and the controllers, and finally places the result in the parent's space with inherit_prs.
 */
#include "quelmar/xform_node.h"

#include <math.h>
#include <stdlib.h>

#include <algorithm>

namespace {

// Q(X, e.x)·Q(Y, e.y)·Q(Z, e.z).
Quaternion euler_quat(const Vector3 &euler)
{
	return Quaternion(Vector3(1.0f, 0.0f, 0.0f), euler.x) *
		Quaternion(Vector3(0.0f, 1.0f, 0.0f), euler.y) *
		Quaternion(Vector3(0.0f, 0.0f, 1.0f), euler.z);
}

// The unit quaternion q with q.get_rotation_matrix() == m, scalar part
// non-negative (Shepperd's method: the largest of the four squared
// components is taken from the diagonal, the rest from the off-diagonal
// sums and differences, so no square root sees a negative argument).
Quaternion matrix_quat(const Matrix3x3 &m)
{
	// get_rotation_matrix() of (s, x, y, z) has m01 - m10 = 4sz,
	// m20 - m02 = 4sy, m12 - m21 = 4sx, m01 + m10 = 4xy, m02 + m20 = 4xz,
	// m12 + m21 = 4yz.
	float trace = m[0][0] + m[1][1] + m[2][2];
	Quaternion q;
	// The branch is chosen by the largest of the trace and the three diagonal entries. For the
	// identity matrix the trace is 3, which beats every diagonal 1, so s4 = 2·sqrt(4) = 4, the
	// scalar part is 1 and the rest is 0.
	if(trace >= m[0][0] && trace >= m[1][1] && trace >= m[2][2]) {
		// The clamp keeps rounding error from handing sqrtf a slightly negative argument.
		float s4 = 2.0f * sqrtf(std::max(0.0f, 1.0f + trace));
		q = Quaternion(0.25f * s4, (m[1][2] - m[2][1]) / s4,
				(m[2][0] - m[0][2]) / s4, (m[0][1] - m[1][0]) / s4);
	} else if(m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) {
		float x4 = 2.0f * sqrtf(std::max(0.0f, 1.0f + 2.0f * m[0][0] - trace));
		q = Quaternion((m[1][2] - m[2][1]) / x4, 0.25f * x4,
				(m[0][1] + m[1][0]) / x4, (m[0][2] + m[2][0]) / x4);
	} else if(m[1][1] >= m[2][2]) {
		float y4 = 2.0f * sqrtf(std::max(0.0f, 1.0f + 2.0f * m[1][1] - trace));
		q = Quaternion((m[2][0] - m[0][2]) / y4, (m[0][1] + m[1][0]) / y4,
				0.25f * y4, (m[1][2] + m[2][1]) / y4);
	} else {
		float z4 = 2.0f * sqrtf(std::max(0.0f, 1.0f + 2.0f * m[2][2] - trace));
		q = Quaternion((m[0][1] - m[1][0]) / z4, (m[0][2] + m[2][0]) / z4,
				(m[1][2] + m[2][1]) / z4, 0.25f * z4);
	}
	// q and -q give the same rotation, so a non-negative scalar part makes the result unique.
	if(q.s < 0.0f) {
		q = -q;
	}
	float len = q.length();
	// A NaN fails the len > 0 test, so degenerate input falls back to the default Quaternion(),
	// the same value reset_rotation uses.
	if(!(len > 0.0f) || !isfinite(len)) {
		return Quaternion();
	}
	// Renormalises away rounding drift from the branch formulas.
	return q * (1.0f / len);
}

}  // namespace

// ---- PRS ----

Matrix4x4 PRS::get_xform_matrix() const
{
	Matrix4x4 to_pivot, move, rot(rotation.get_rotation_matrix()), scaling, from_pivot;
	to_pivot.set_translation(pivot);
	move.set_translation(position);
	scaling.set_scaling(Vector4(scale));
	from_pivot.set_translation(-pivot);
	return to_pivot * move * rot * scaling * from_pivot;
}

std::ostream &operator<<(std::ostream &out, const PRS &prs)
{
	return out << "p: " << prs.position << " r: " << prs.rotation << " s: " << prs.scale;
}

PRS combine_prs(const PRS &a, const PRS &b)
{
	PRS res;
	res.position = a.position + b.position;
	res.rotation = b.rotation * a.rotation;
	res.scale = a.scale * b.scale;
	// b's pivot is ignored. In get_prs, a is the node's own PRS, so the local pivot is the one
	// that survives.
	res.pivot = a.pivot;
	return res;
}

PRS inherit_prs(const PRS &child, const PRS &parent)
{
	PRS res;
	res.pivot = child.pivot;
	res.rotation = parent.rotation * child.rotation;

	// Rotating by conjugate(q) agrees with get_rotation_matrix(q), the
	// matrix the renderer places the parent with. The parent's scale also
	// scales the parent's own position.
	Quaternion inv_rot = parent.rotation.conjugate();
	// The parent.position terms cancel to R·c + p. For example, with the parent at (1,0,0), no
	// rotation, scale 2 and the child at (0,1,0): (-1,1,0) + (1,0,0) + (1,0,0) = (1,1,0), times 2
	// gives (2,2,0).
	Vector3 p = (child.position - parent.position).transformed(inv_rot);
	p += parent.position;
	p += parent.position.transformed(inv_rot);
	res.position = p * parent.scale;
	res.scale = child.scale * parent.scale;
	return res;
}

// ---- XFormNode: keyframes and controllers ----

XFormNode::XFormNode()
	: parent(0), timeline_mode(TIME_CLAMP), use_controllers(false)
{
}

XFormNode::~XFormNode() {}

void XFormNode::add_controller(MotionController ctrl, ControllerType type)
{
	switch(type) {
	case CTRL_TRANSLATION:
		translation_controllers.push_back(ctrl);
		break;
	case CTRL_ROTATION:
		rotation_controllers.push_back(ctrl);
		break;
	case CTRL_SCALING:
		scaling_controllers.push_back(ctrl);
		break;
	default:
		break;
	}
	// This is set even for an unknown type; get_prs then just loops over the unchanged lists.
	use_controllers = true;
}

std::vector<MotionController> *XFormNode::get_controllers(ControllerType type)
{
	switch(type) {
	case CTRL_TRANSLATION:
		return &translation_controllers;
	case CTRL_ROTATION:
		return &rotation_controllers;
	default:
		return &scaling_controllers;
	}
}

int XFormNode::nearest_key_index(int start, int end, unsigned long time) const
{
	int count = (int)keys.size();
	// With no keys, end is -1, so start > end and the result is -1.
	if(start < 0 || end >= count || start > end) {
		return -1;
	}
	// The first key at or after the time; the nearest is it or the one
	// before it.
	std::vector<Keyframe>::const_iterator first = keys.begin() + start;
	std::vector<Keyframe>::const_iterator last = keys.begin() + end + 1;
	// lower_bound only works if keys is sorted by time, which the callers of get_keyframes must
	// keep true.
	int i = (int)(std::lower_bound(first, last, time,
			[](const Keyframe &k, unsigned long t) { return k.time < t; }) - keys.begin());
	// Every key in range is earlier than the time, so the last one is nearest.
	if(i > end) {
		return end;
	}
	if(i == start) {
		return start;
	}
	// Differences as signed 32-bit values; a tie goes to the later key.
	long long to_prev = llabs((long long)(int32_t)(uint32_t)(time - keys[i - 1].time));
	long long to_next = llabs((long long)(int32_t)(uint32_t)(keys[i].time - time));
	return to_prev >= to_next ? i : i - 1;
}

Keyframe *XFormNode::get_nearest_key(int start, int end, unsigned long time)
{
	int i = nearest_key_index(start, end, time);
	return i < 0 ? 0 : &keys[i];
}

const Keyframe *XFormNode::get_nearest_key(int start, int end, unsigned long time) const
{
	int i = nearest_key_index(start, end, time);
	return i < 0 ? 0 : &keys[i];
}

void XFormNode::get_key_interval(unsigned long time, const Keyframe **k1,
		const Keyframe **k2) const
{
	*k1 = *k2 = 0;
	int count = (int)keys.size();
	int i = nearest_key_index(0, count - 1, time);
	if(i < 0) {
		return;
	}
	const Keyframe &k = keys[i];
	// With keys at 100 and 200: time 120 gives the key at 100, so k1=100 and k2=200. Time 170
	// gives the key at 200, which is later than the time, so k1=100 and k2=200. Time 50 gives i ==
	// 0, so only k1. Time 250 is past the last key, so only k1.
	if(time >= k.time || i == 0) {
		*k1 = &k;
		if(k.time < time && i < count - 1) {
			*k2 = &keys[i + 1];
		}
	} else {
		*k1 = &keys[i - 1];
		*k2 = &k;
	}
}

void XFormNode::add_keyframe(const Keyframe &key)
{
	Keyframe *near = get_nearest_key(0, (int)keys.size() - 1, key.time);
	// An existing key keeps its time and only takes the new PRS, so the track never holds two keys
	// at the same time.
	if(near && near->time == key.time) {
		near->prs = key.prs;
		return;
	}
	// upper_bound keeps the vector sorted by time.
	keys.insert(std::upper_bound(keys.begin(), keys.end(), key), key);
}

Keyframe *XFormNode::get_keyframe(unsigned long time)
{
	Keyframe *near = get_nearest_key(0, (int)keys.size() - 1, time);
	return near && near->time == time ? near : 0;
}

void XFormNode::delete_keyframe(unsigned long time)
{
	Keyframe *key = get_keyframe(time);
	if(key) {
		// The pointer difference turns the found key into its index.
		keys.erase(keys.begin() + (key - &keys[0]));
	}
}

std::vector<Keyframe> *XFormNode::get_keyframes()
{
	return &keys;
}

void XFormNode::set_timeline_mode(TimelineMode mode)
{
	timeline_mode = mode;
}

// ---- XFormNode: editing ----

PRS *XFormNode::target_prs(unsigned long time)
{
	if(is_local_prs_time(time)) {
		return &local_prs;
	}
	Keyframe *key = get_keyframe(time);
	return key ? &key->prs : 0;
}

void XFormNode::set_position(const Vector3 &pos, unsigned long time)
{
	if(PRS *prs = target_prs(time)) prs->position = pos;
}

void XFormNode::set_rotation(const Quaternion &rot, unsigned long time)
{
	if(PRS *prs = target_prs(time)) prs->rotation = rot;
}

void XFormNode::set_rotation(const Vector3 &euler, unsigned long time)
{
	if(PRS *prs = target_prs(time)) prs->rotation = euler_quat(euler);
}

void XFormNode::set_scaling(const Vector3 &scale, unsigned long time)
{
	if(PRS *prs = target_prs(time)) prs->scale = scale;
}

void XFormNode::set_pivot(const Vector3 &pivot)
{
	// The pivot lives only in the local PRS, whatever the time. Keys and controllers never change
	// it, because combine_prs keeps the first argument's pivot.
	local_prs.pivot = pivot;
}

Vector3 XFormNode::get_position(unsigned long time) const
{
	return get_prs(time).position;
}

Quaternion XFormNode::get_rotation(unsigned long time) const
{
	return get_prs(time).rotation;
}

Vector3 XFormNode::get_scaling(unsigned long time) const
{
	return get_prs(time).scale;
}

Vector3 XFormNode::get_pivot() const
{
	return local_prs.pivot;
}

void XFormNode::translate(const Vector3 &v, unsigned long time)
{
	if(PRS *prs = target_prs(time)) prs->position += v;
}

void XFormNode::rotate(const Quaternion &q, unsigned long time)
{
	// Pre-multiplies, so q comes after the existing rotation in the product.
	if(PRS *prs = target_prs(time)) prs->rotation = q * prs->rotation;
}

void XFormNode::rotate(const Vector3 &euler, unsigned long time)
{
	if(PRS *prs = target_prs(time)) prs->rotation = euler_quat(euler) * prs->rotation;
}

void XFormNode::rotate(const Matrix3x3 &m, unsigned long time)
{
	rotate(matrix_quat(m), time);
}

void XFormNode::scale(const Vector3 &s, unsigned long time)
{
	if(PRS *prs = target_prs(time)) prs->scale *= s;
}

void XFormNode::reset_position(unsigned long time)
{
	set_position(Vector3(0.0f, 0.0f, 0.0f), time);
}

void XFormNode::reset_rotation(unsigned long time)
{
	set_rotation(Quaternion(), time);
}

void XFormNode::reset_scaling(unsigned long time)
{
	set_scaling(Vector3(1.0f, 1.0f, 1.0f), time);
}

void XFormNode::reset_xform(unsigned long time)
{
	reset_position(time);
	reset_rotation(time);
	reset_scaling(time);
}

// ---- XFormNode: evaluation ----

PRS XFormNode::get_prs(unsigned long time) const
{
	// The parent is evaluated at the same unmapped time, recursively up the parent chain, for
	// every call.
	PRS parent_prs = parent ? parent->get_prs(time) : PRS();
	if(is_local_prs_time(time)) {
		return combine_prs(local_prs, parent_prs);
	}

	PRS prs = local_prs;

	if(!keys.empty()) {
		// Maps the time onto the range from the first to the last key according to timeline_mode.
		unsigned long tt = get_timeline_time(time, keys.front().time,
				keys.back().time, timeline_mode);
		const Keyframe *k1, *k2;
		get_key_interval(tt, &k1, &k2);

		PRS key_prs;
		// With keys present, get_key_interval always sets k1, so only k2 can be null here.
		if(!k2) {
			key_prs = k1->prs;
		} else {
			// f lies strictly between 0 and 1 because k1.time < tt < k2.time. For keys at 100 and
			// 200 and tt 150, f is 0.5. The uint32 casts keep the differences inside the 32-bit
			// time range.
			float f = (float)((double)((uint32_t)tt - (uint32_t)k1->time) /
					(double)((uint32_t)k2->time - (uint32_t)k1->time));
			key_prs.position = k1->prs.position + (k2->prs.position - k1->prs.position) * f;
			key_prs.scale = k1->prs.scale + (k2->prs.scale - k1->prs.scale) * f;
			key_prs.rotation = slerp(k1->prs.rotation, k2->prs.rotation, f);
		}
		// The key track is layered on top of the local PRS: positions add, rotations multiply and
		// scales multiply component-wise.
		prs = combine_prs(prs, key_prs);
	}

	if(use_controllers) {
		PRS ctrl;
		for(size_t i = 0; i < translation_controllers.size(); i++) {
			// Controllers see the unmapped time, not tt. Translation results add up, scale results
			// multiply, and rotation results are Euler vectors, each pre-multiplied onto the
			// controllers before it.
			ctrl.position += translation_controllers[i](time);
		}
		for(size_t i = 0; i < rotation_controllers.size(); i++) {
			ctrl.rotation = euler_quat(rotation_controllers[i](time)) * ctrl.rotation;
		}
		for(size_t i = 0; i < scaling_controllers.size(); i++) {
			ctrl.scale *= scaling_controllers[i](time);
		}
		prs = combine_prs(prs, ctrl);
	}

	return inherit_prs(prs, parent_prs);
}
