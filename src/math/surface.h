// Rays and the analytic surfaces they can hit: spheres, planes and boxes,
// with the inverse mapping from a surface point to texture coordinates, and
// the ray-triangle test.
#ifndef MATH_SURFACE_H_
#define MATH_SURFACE_H_

#include "math/quat.h"
#include "math/vector.h"

class Ray {
public:
	Vector3 origin;
	Vector3 dir;        // need not be unit length
	float energy;
	int iter;
	float ior;
	unsigned long time; // copied unchanged into every hit record

	Ray() : dir(0, 0, 1), energy(1.0f), iter(0), ior(1.0f), time(0) {}
	Ray(const Vector3 &origin, const Vector3 &dir, unsigned long time = 0)
		: origin(origin), dir(dir), energy(1.0f), iter(0), ior(1.0f), time(time) {}
};

// Where a ray hit a surface.
struct SurfPoint {
	Vector3 pos;
	Vector3 normal;
	float t = 0.0f;          // ray parameter of the hit: pos = origin + dir·t
	unsigned long time = 0;  // the ray's time
};

class Surface {
protected:
	Vector3 pos;
	Quaternion rot;

public:
	explicit Surface(const Vector3 &pos = Vector3()) : pos(pos) {}
	virtual ~Surface() {}

	virtual void set_position(const Vector3 &pos);
	virtual Vector3 get_position() const;
	virtual void set_rotation(const Quaternion &rot);
	virtual Quaternion get_rotation() const;

	// Texture coordinates (u, v) in [0, 1] of a point on the surface.
	virtual Vector2 inv_map(const Vector3 &point) const = 0;
	// True when the ray hits the surface in front of its origin.
	virtual bool check_intersection(const Ray &ray) const = 0;
	// As check_intersection; fills out (when not null) with the nearest hit.
	// Returns false, leaving out untouched, on a miss.
	virtual bool find_intersection(const Ray &ray, SurfPoint *out) const = 0;
};

class Sphere : public Surface {
protected:
	float radius;

public:
	explicit Sphere(const Vector3 &pos = Vector3(), float radius = 1.0f);

	virtual void set_radius(float rad);
	float get_radius() const { return radius; }

	// v runs from 0 at the north pole (+y, turned with the rotation) to 1 at
	// the south pole; u is 0 at the poles.
	Vector2 inv_map(const Vector3 &point) const override;
	bool check_intersection(const Ray &ray) const override;
	// Nearest root not below error_margin; the normal points outwards.
	bool find_intersection(const Ray &ray, SurfPoint *out) const override;
};

class Plane : public Surface {
protected:
	Vector3 normal;

public:
	explicit Plane(const Vector3 &pos = Vector3(), const Vector3 &normal = Vector3(0, 1, 0));
	// Through p0 with the normal normalise((p1 − p0) × (p2 − p0)).
	Plane(const Vector3 &p0, const Vector3 &p1, const Vector3 &p2);

	virtual void set_normal(const Vector3 &normal);
	Vector3 get_normal() const { return normal; }

	// Not implemented for planes: (0, 0), with a note on stderr the first time.
	Vector2 inv_map(const Vector3 &point) const override;
	bool check_intersection(const Ray &ray) const override;
	// No hit for a ray parallel to the plane or meeting it behind the origin.
	bool find_intersection(const Ray &ray, SurfPoint *out) const override;
};

// An eight-cornered box that only stores its corners: rays never hit it.
class Box : public Surface {
public:
	Vector3 corner[8];

	explicit Box(const Vector3 *corners);
	Box(const Vector3 &c0, const Vector3 &c1, const Vector3 &c2, const Vector3 &c3,
			const Vector3 &c4, const Vector3 &c5, const Vector3 &c6, const Vector3 &c7);
	// The axis-aligned box with opposite corners a and b.
	Box(const Vector3 &a, const Vector3 &b);

	Vector2 inv_map(const Vector3 &point) const override;  // (0, 0)
	bool check_intersection(const Ray &ray) const override;  // false
	bool find_intersection(const Ray &ray, SurfPoint *out) const override;  // false
};

// True when the point lies strictly on the side the plane's normal points to.
bool point_over_plane(const Plane &plane, const Vector3 &point);

// True when the ray hits the triangle (either face) in front of its origin;
// points on an edge count as outside.
bool check_tri_ray_intersection(const Vector3 &a, const Vector3 &b, const Vector3 &c,
		const Ray &ray);

#endif  // MATH_SURFACE_H_
