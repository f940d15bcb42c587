/*
 * Implements the cameras: frustum planes built from rows of the clip matrix, lens and clipping
 * settings, moves that edit the node's transform, and the two view matrices. activate loads the
 * view and projection matrices and records the camera as the view camera. It then rebuilds the six
 * planes from the render state's projection × view product, so get_frustum returns the planes of
 * the last activate.
 */
#include "quelmar/camera.h"

#include <math.h>

#include "quelmar/render_state.h"

// ---- FrustumPlane ----

FrustumPlane::FrustumPlane(const Matrix4x4 &m, int which)
{
	// which / 2 picks row 0, 1 or 2 (x, y or z) of m. Even indices add that row to row 3 and odd
	// ones subtract it: which 3 gives k 1 and sign −1, row 3 minus row 1, the top plane.
	int k = which / 2;
	float sign = (which & 1) ? -1.0f : 1.0f;
	a = m[3][0] + sign * m[k][0];
	b = m[3][1] + sign * m[k][1];
	c = m[3][2] + sign * m[k][2];
	d = m[3][3] + sign * m[k][3];

	// A degenerate matrix gives a zero normal; dividing by its length would
	// turn the plane into NaNs that no culling test can reject against.
	float len = sqrtf(a * a + b * b + c * c);
	if(len > 0.0f) {
		a /= len;
		b /= len;
		c /= len;
		d /= len;
	}
}

// ---- BaseCamera ----

BaseCamera::BaseCamera(const Vector3 &pos, const Quaternion &rot)
	: fov(quarter_pi), near_clip(1.0f), far_clip(10000.0f), up(0.0f, 1.0f, 0.0f),
	aspect(1.33333f), flip_x(false), flip_y(false), flip_z(false), frame_fit(true)
{
	set_position(pos, LOCAL_PRS_TIME);
	set_rotation(rot, LOCAL_PRS_TIME);
}

BaseCamera::~BaseCamera() {}

void BaseCamera::setup_frustum(const Matrix4x4 &m)
{
	for(int i = 0; i < FRUSTUM_PLANES; i++) {
		frustum[i] = FrustumPlane(m, i);
	}
}

void BaseCamera::set_up_vector(const Vector3 &up)
{
	this->up = up;
}

void BaseCamera::set_fov(float angle)
{
	fov = angle;
}

float BaseCamera::get_fov() const
{
	return fov;
}

void BaseCamera::set_aspect(float aspect)
{
	this->aspect = aspect;
}

float BaseCamera::get_aspect() const
{
	return aspect;
}

void BaseCamera::set_clipping_planes(float near_clip, float far_clip)
{
	this->near_clip = near_clip;
	this->far_clip = far_clip;
}

void BaseCamera::set_clipping_plane(float val, ClipPlane which)
{
	if(which == CLIP_NEAR) {
		near_clip = val;
	} else {
		far_clip = val;
	}
}

float BaseCamera::get_clipping_plane(ClipPlane which) const
{
	return which == CLIP_NEAR ? near_clip : far_clip;
}

void BaseCamera::zoom(float factor, unsigned long time)
{
	// The view matrix turns the world by the node's rotation, so the inverse
	// rotation takes the eye's forward axis back into the world.
	Vector3 dir = Vector3(0.0f, 0.0f, factor).transformed(get_rotation(time).inverse());
	translate(dir, time);
}

void BaseCamera::pan(const Vector2 &dir, unsigned long time)
{
	Quaternion inv_rot = get_rotation(time).inverse();
	Vector3 right = Vector3(1.0f, 0.0f, 0.0f).transformed(inv_rot);
	Vector3 upward = Vector3(0.0f, 1.0f, 0.0f).transformed(inv_rot);

	// time only chooses the rotation that orients the two axes; both moves go to LOCAL_PRS_TIME
	// whatever time is passed.
	translate(right * dir.x, LOCAL_PRS_TIME);
	translate(upward * dir.y, LOCAL_PRS_TIME);
}

void BaseCamera::roll(float angle, unsigned long time)
{
	Vector3 axis = Vector3(0.0f, 0.0f, 1.0f).transformed(get_rotation(time));
	// The new up is world +y turned by angle about the current view axis, not the previous up
	// turned further, so repeated rolls do not add up.
	up = Vector3(0.0f, 1.0f, 0.0f).transformed(Quaternion(axis, angle));
}

void BaseCamera::flip(bool x, bool y, bool z)
{
	flip_x = x;
	flip_y = y;
	flip_z = z;
}

const FrustumPlane *BaseCamera::get_frustum() const
{
	return frustum;
}

Matrix4x4 BaseCamera::get_projection_matrix() const
{
	Matrix4x4 proj = create_projection_matrix(fov, aspect, near_clip, far_clip);
	return frame_fit ? fit_projection_to_frame(proj, aspect, get_frame_aspect()) : proj;
}

void BaseCamera::activate(unsigned long time)
{
	set_matrix(XFORM_VIEW, get_camera_matrix(time));
	set_matrix(XFORM_PROJECTION, get_projection_matrix());
	// After set_matrix, which forgets the camera of any other view change.
	quelmar_state::view_mat_camera = this;
	// This must follow both set_matrix calls, because the planes are read from the render state's
	// projection and view matrices rather than the local results.
	setup_frustum(quelmar_state::proj_matrix * quelmar_state::view_matrix);
}

// ---- Camera ----

Camera::Camera(const Vector3 &pos, const Quaternion &rot) : BaseCamera(pos, rot) {}

Camera::~Camera() {}

Matrix4x4 Camera::get_camera_matrix(unsigned long time) const
{
	PRS prs = get_prs(time);

	Matrix4x4 view(prs.rotation.inverse().get_rotation_matrix());
	view.translate(-prs.position);

	// Multiplying on the left mirrors eye-space axes, after the world has already been carried
	// into the eye frame.
	Matrix4x4 mirror;
	if(flip_x) mirror[0][0] = -1.0f;
	if(flip_y) mirror[1][1] = -1.0f;
	if(flip_z) mirror[2][2] = -1.0f;
	return mirror * view;
}

// ---- TargetCamera ----

TargetCamera::TargetCamera(const Vector3 &pos, const Vector3 &targ)
	: Camera(pos, Quaternion())
{
	set_target(targ);
}

TargetCamera::~TargetCamera() {}

void TargetCamera::set_target(const Vector3 &pos)
{
	target.set_position(pos, LOCAL_PRS_TIME);
}

Vector3 TargetCamera::get_target(unsigned long time) const
{
	return target.get_position(time);
}

void TargetCamera::zoom(float factor, unsigned long time)
{
	Vector3 eye = get_position(time);
	Vector3 targ = get_target(time);
	// Example: an eye 10 units from the target with factor 0.5 ends 5 units away on the same line;
	// factor 1 leaves it where it is.
	set_position(targ + (eye - targ) * factor, time);
}

void TargetCamera::roll(float angle, unsigned long time)
{
	Vector3 axis = (get_target(time) - get_position(time)).normalized();
	// fmodf truncates, so a negative angle stays negative.
	angle = fmodf(angle, two_pi);
	up = Vector3(0.0f, 1.0f, 0.0f).transformed(Quaternion(axis, angle));
}

Matrix4x4 TargetCamera::get_camera_matrix(unsigned long time) const
{
	PRS prs = get_prs(time);
	Vector3 targ = get_target(time);

	// The node's rotation orbits the eye about the target.
	Vector3 eye = targ + (prs.position - targ).transformed(prs.rotation.get_rotation_matrix());

	Vector3 dir = (targ - eye).normalized();
	Vector3 right = cross_product(up, dir).normalized();
	Vector3 vup;
	if(flip_y) {
		// The mirrored picture turns every triangle's winding around.
		vup = cross_product(right, dir);
		set_front_face(ORDER_CCW);
	} else {
		vup = cross_product(dir, right);
		set_front_face(ORDER_CW);
	}

	// The rows are the eye axes, and each translation is that axis dotted with the eye. A point at
	// the eye therefore maps to the origin, and the target lands on +z at its distance.
	return Matrix4x4(
			right.x, right.y, right.z, -dot_product(right, eye),
			vup.x, vup.y, vup.z, -dot_product(vup, eye),
			dir.x, dir.y, dir.z, -dot_product(dir, eye),
			0.0f, 0.0f, 0.0f, 1.0f);
}

TargetCamera *get_view_target_camera()
{
	// dynamic_cast yields null when there is no view camera or it is a plain Camera, so callers
	// must check the result before steering.
	return dynamic_cast<TargetCamera*>(quelmar_state::view_mat_camera);
}
