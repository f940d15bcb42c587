// Cameras: animated transform nodes that produce the view and projection
// matrices and the six view-frustum planes objects are culled against.
// Camera looks along its node's rotation; TargetCamera looks from its
// position at a separately animated target point, and its node rotation
// orbits it about that point.
//
// Eye space looks down +z with +y up (create_projection_matrix).
#ifndef QUELMAR_CAMERA_H_
#define QUELMAR_CAMERA_H_

#include "math/vmath.h"
#include "quelmar/xform_node.h"

// The plane a·x + b·y + c·z + d = 0 with (a, b, c) of unit length and the
// inside of the frustum on the positive side.
class FrustumPlane {
public:
	float a, b, c, d;

	FrustumPlane() : a(0.0f), b(0.0f), c(0.0f), d(0.0f) {}
	FrustumPlane(float a, float b, float c, float d) : a(a), b(b), c(c), d(d) {}
	// Plane which (0 left, 1 right, 2 bottom, 3 top, 4 near, 5 far) of the
	// clip matrix m (projection × view): row 3 plus or minus row which / 2,
	// normalised. A plane whose normal comes out zero stays all zero.
	FrustumPlane(const Matrix4x4 &m, int which);

	// Signed distance of p from the plane, positive inside.
	float distance(const Vector3 &p) const { return a * p.x + b * p.y + c * p.z + d; }
};

// Fixed to int, so that any int value is a valid (if unnamed) ClipPlane:
// everything but CLIP_NEAR means the far plane.
enum ClipPlane : int { CLIP_NEAR = 0, CLIP_FAR = 1 };

const int FRUSTUM_PLANES = 6;

class BaseCamera : public XFormNode {
public:
	// The position and rotation go into the node's own transform.
	BaseCamera(const Vector3 &pos = Vector3(0.0f, 0.0f, 0.0f),
			const Quaternion &rot = Quaternion());
	virtual ~BaseCamera();

	// frustum[i] = FrustumPlane(m, i) for the six planes.
	virtual void setup_frustum(const Matrix4x4 &m);
	virtual void set_up_vector(const Vector3 &up);
	// Vertical field of view in radians.
	virtual void set_fov(float angle);
	virtual float get_fov() const;
	// Width over height.
	virtual void set_aspect(float aspect);
	virtual float get_aspect() const;
	virtual void set_clipping_planes(float near_clip, float far_clip);
	// CLIP_NEAR addresses the near distance, any other value the far one.
	virtual void set_clipping_plane(float val, ClipPlane which);
	virtual float get_clipping_plane(ClipPlane which) const;

	// Moves along the view direction by factor units.
	virtual void zoom(float factor, unsigned long time = LOCAL_PRS_TIME);
	// Moves sideways by dir.x and upwards by dir.y in the camera's frame;
	// the move always goes to the node's own transform.
	virtual void pan(const Vector2 &dir, unsigned long time = LOCAL_PRS_TIME);
	// Turns the up vector by angle radians.
	virtual void roll(float angle, unsigned long time = LOCAL_PRS_TIME);
	// Mirrors the view along the axes given.
	virtual void flip(bool x, bool y, bool z);

	// The six planes of the last activate or setup_frustum.
	virtual const FrustumPlane *get_frustum() const;

	// The view (world to eye) matrix at the time.
	virtual Matrix4x4 get_camera_matrix(unsigned long time = 0) const = 0;
	// create_projection_matrix of the lens, fitted to the frame's shape
	// (fit_projection_to_frame) unless the camera draws a picture of its
	// own shape, such as a cube-map face.
	virtual Matrix4x4 get_projection_matrix() const;
	void set_frame_fit(bool fit) { frame_fit = fit; }
	bool get_frame_fit() const { return frame_fit; }

	// Loads the view and projection matrices into the render state, makes
	// this the view camera (quelmar_state::view_mat_camera) and extracts the
	// frustum planes.
	virtual void activate(unsigned long time = 0);

	const Vector3 &get_up_vector() const { return up; }
	bool get_flip_x() const { return flip_x; }
	bool get_flip_y() const { return flip_y; }
	bool get_flip_z() const { return flip_z; }

protected:
	float fov;        // vertical, radians
	float near_clip;
	float far_clip;
	Vector3 up;       // used by target cameras, turned by roll
	float aspect;     // width / height
	FrustumPlane frustum[FRUSTUM_PLANES];
	bool flip_x, flip_y, flip_z;
	bool frame_fit;   // fit the lens to the frame's shape
};

// A free camera: its view comes from the node's rotation and position.
class Camera : public BaseCamera {
public:
	Camera(const Vector3 &pos = Vector3(0.0f, 0.0f, 0.0f),
			const Quaternion &rot = Quaternion());
	virtual ~Camera();

	// The inverse of the node's rotation, then the inverse of its position,
	// mirrored by the flip flags.
	Matrix4x4 get_camera_matrix(unsigned long time = 0) const override;
};

// A camera aimed at the position of its target node. Its node rotation
// orbits the eye about the target; only flip_y of the flags applies, and it
// also sets which winding counts as front-facing.
class TargetCamera : public Camera {
public:
	// The point looked at; it may carry keyframes and a parent of its own.
	// Parts hang it under other nodes through target.parent.
	XFormNode target;

	TargetCamera(const Vector3 &pos = Vector3(0.0f, 0.0f, 0.0f),
			const Vector3 &targ = Vector3(0.0f, 0.0f, 0.0f));
	virtual ~TargetCamera();

	// The target node's own position.
	virtual void set_target(const Vector3 &pos);
	// The target node's position at the time.
	virtual Vector3 get_target(unsigned long time = LOCAL_PRS_TIME) const;

	// Moves the eye to target + factor × (eye − target): a factor below 1
	// moves towards the target.
	void zoom(float factor, unsigned long time = LOCAL_PRS_TIME) override;
	// Turns the up vector about the line of sight by angle (reduced modulo
	// 2π, keeping its sign).
	void roll(float angle, unsigned long time = LOCAL_PRS_TIME) override;

	// Also sets the front-face winding: clockwise, or counter-clockwise when
	// flip_y mirrors the picture.
	Matrix4x4 get_camera_matrix(unsigned long time = 0) const override;
};

// The camera that set the current view when it is a TargetCamera, else
// null; this is the camera the viewer steers with keys and mouse.
TargetCamera *get_view_target_camera();

#endif  // QUELMAR_CAMERA_H_
