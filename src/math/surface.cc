/*
 * Implements ray hits and texture mapping for the surface classes. Surface stores a position and a
 * rotation. Sphere solves the ray quadratic and maps points to polar angles about its rotated +y
 * axis, and Plane intersects with one division. Box keeps eight corners while every query returns
 * a constant. check_intersection on Sphere and Plane is find_intersection with a null out, so both
 * follow one hit rule.
 */
#include "math/surface.h"

#include <stdio.h>

namespace {

float clamp_unit(float x)
{
	return x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);
}

}  // namespace

// ==== Surface ====

void Surface::set_position(const Vector3 &pos)
{
	this->pos = pos;
}

Vector3 Surface::get_position() const
{
	return pos;
}

void Surface::set_rotation(const Quaternion &rot)
{
	this->rot = rot;
}

Quaternion Surface::get_rotation() const
{
	return rot;
}

// ==== Sphere ====

Sphere::Sphere(const Vector3 &pos, float radius) : Surface(pos), radius(radius)
{
}

void Sphere::set_radius(float rad)
{
	radius = rad;
}

Vector2 Sphere::inv_map(const Vector3 &point) const
{
	Vector3 p = (point - pos) / radius;
	Vector3 pole = Vector3(0, 1, 0).transformed(rot);
	Vector3 equator = Vector3(0, 0, 1).transformed(rot);

	// Points a rounding error off the surface must not give NaN angles.
	float x = clamp_unit(dot_product(pole, p));
	// atan2 of (sin, cos) gives phi in [0, pi], hence v in [0, 1].
	float phi = atan2f(sqrtf(1.0f - x * x), x);
	float v = phi / pi;

	float u = 0.0f;
	// Near a pole sin(phi) tends to zero and the azimuth division is meaningless, so u stays 0
	// there.
	if(v >= xsmall_number && 1.0f - v >= xsmall_number) {
		float theta = acosf(clamp_unit(dot_product(p, equator) / sinf(phi))) / two_pi;
		// acos gives theta in [0, 0.5]; the side of p relative to the plane of pole and equator
		// picks which half of [0, 1] u lands in.
		u = dot_product(cross_product(pole, equator), p) >= 0.0f ? 1.0f - theta : theta;
	}
	return Vector2(u, v);
}

bool Sphere::check_intersection(const Ray &ray) const
{
	return find_intersection(ray, 0);
}

bool Sphere::find_intersection(const Ray &ray, SurfPoint *out) const
{
	Vector3 to_origin = ray.origin - pos;
	float qa = dot_product(ray.dir, ray.dir);
	float qb = 2.0f * dot_product(ray.dir, to_origin);
	float qc = dot_product(to_origin, to_origin) - radius * radius;

	// A zero direction would divide by zero below.
	if(qa == 0.0f) {
		return false;
	}
	// Example: origin (0,0,−5), dir (0,0,1), unit sphere at the origin: qa = 1, qb = −10, qc = 24,
	// disc = 4, roots 6 and 4.
	float disc = qb * qb - 4.0f * qa * qc;
	if(disc < 0.0f) {
		return false;
	}

	float sq = sqrtf(disc);
	float t1 = (-qb + sq) / (2.0f * qa);
	float t2 = (-qb - sq) / (2.0f * qa);
	if(t1 < error_margin && t2 < error_margin) {
		return false;
	}

	// The smaller root not below error_margin wins; from inside the sphere one root is negative
	// and the other is taken. In the example t = 4 and the hit is (0,0,−1).
	float t;
	if(t1 < error_margin) {
		t = t2;
	} else if(t2 < error_margin) {
		t = t1;
	} else {
		t = t1 < t2 ? t1 : t2;
	}

	if(out) {
		out->t = t;
		out->pos = ray.origin + ray.dir * t;
		// On the sphere |pos − centre| equals radius, so this is the unit outward normal.
		out->normal = (out->pos - pos) / radius;
		out->time = ray.time;
	}
	return true;
}

// ==== Plane ====

Plane::Plane(const Vector3 &pos, const Vector3 &normal) : Surface(pos), normal(normal)
{
}

Plane::Plane(const Vector3 &p0, const Vector3 &p1, const Vector3 &p2) : Surface(p0)
{
	normal = cross_product(p1 - p0, p2 - p0).normalized();
}

void Plane::set_normal(const Vector3 &normal)
{
	this->normal = normal;
}

Vector2 Plane::inv_map(const Vector3 &point) const
{
	(void)point;
	static int calls;
	if(!calls++) {
		fputs("inverse mapping for planes not implemented yet!\n", stderr);
	}
	return Vector2(0, 0);
}

bool Plane::check_intersection(const Ray &ray) const
{
	return find_intersection(ray, 0);
}

bool Plane::find_intersection(const Ray &ray, SurfPoint *out) const
{
	float den = dot_product(normal, ray.dir);
	// A ray nearly parallel to the plane is treated as a miss rather than dividing by a tiny
	// number.
	if(fabsf(den) < error_margin) {
		return false;
	}

	// The plane holds its position: n·X = n·P.
	float t = dot_product(normal, pos - ray.origin) / den;
	// Rejects hits behind the origin and ones within error_margin of it.
	if(t < error_margin) {
		return false;
	}

	if(out) {
		out->pos = ray.origin + ray.dir * t;
		out->normal = normal;
		out->t = t;
		out->time = ray.time;
	}
	return true;
}

// ==== Box ====

Box::Box(const Vector3 *corners)
{
	for(int i = 0; i < 8; i++) {
		corner[i] = corners[i];
	}
}

Box::Box(const Vector3 &c0, const Vector3 &c1, const Vector3 &c2, const Vector3 &c3,
		const Vector3 &c4, const Vector3 &c5, const Vector3 &c6, const Vector3 &c7)
{
	corner[0] = c0;
	corner[1] = c1;
	corner[2] = c2;
	corner[3] = c3;
	corner[4] = c4;
	corner[5] = c5;
	corner[6] = c6;
	corner[7] = c7;
}

Box::Box(const Vector3 &a, const Vector3 &b)
{
	// Corners 0–3 lie at z = a.z and 4–7 at z = b.z, each face ordered (a.x, b.y), (b.x, b.y),
	// (b.x, a.y), (a.x, a.y).
	corner[0] = Vector3(a.x, b.y, a.z);
	corner[1] = Vector3(b.x, b.y, a.z);
	corner[2] = Vector3(b.x, a.y, a.z);
	corner[3] = Vector3(a.x, a.y, a.z);
	corner[4] = Vector3(a.x, b.y, b.z);
	corner[5] = Vector3(b.x, b.y, b.z);
	corner[6] = Vector3(b.x, a.y, b.z);
	corner[7] = Vector3(a.x, a.y, b.z);
}

Vector2 Box::inv_map(const Vector3 &point) const
{
	(void)point;
	return Vector2(0, 0);
}

bool Box::check_intersection(const Ray &ray) const
{
	(void)ray;
	return false;
}

bool Box::find_intersection(const Ray &ray, SurfPoint *out) const
{
	(void)ray;
	(void)out;
	return false;
}

// ==== free functions ====

bool point_over_plane(const Plane &plane, const Vector3 &point)
{
	return dot_product(point - plane.get_position(), plane.get_normal()) > 0.0f;
}

bool check_tri_ray_intersection(const Vector3 &a, const Vector3 &b, const Vector3 &c,
		const Ray &ray)
{
	Vector3 normal = cross_product(b - a, c - a);
	float den = dot_product(normal, ray.dir);
	// normal is not normalised, so this threshold scales with the triangle's area and the ray's
	// length.
	if(fabsf(den) < small_number) {
		return false;
	}

	float t = dot_product(normal, a - ray.origin) / den;
	// Written as a negation so a NaN t is also rejected.
	if(!(t > small_number)) {
		return false;
	}

	// Inside when the point is strictly left of every edge seen along the
	// normal; the edges themselves count as outside.
	Vector3 x = ray.origin + ray.dir * t;
	return dot_product(cross_product(b - a, x - a), normal) > 0.0f &&
		dot_product(cross_product(c - b, x - b), normal) > 0.0f &&
		dot_product(cross_product(a - c, x - c), normal) > 0.0f;
}
