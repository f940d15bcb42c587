/*
 * Implements the sphere's tests. Each test first moves the object-space centre by the stored
 * transform. A sphere that passes then passes only if one of its children does; with no children
 * it passes by itself.
 */
#include "quelmar/bounding.h"

#include <math.h>

void BoundingVolume::set_transform(const Matrix4x4 &m)
{
	transform = m;
}

BoundingSphere::BoundingSphere(const Vector3 &pos, float rad)
	: Sphere(Vector3(0, 0, 0), 1.0f)
{
	set_position(pos);
	set_radius(rad);
}

bool BoundingSphere::visible(const FrustumPlane *planes) const
{
	Vector3 centre = pos.transformed(transform);
	for(int i = 0; i < FRUSTUM_PLANES; i++) {
		float dist = planes[i].a * centre.x + planes[i].b * centre.y +
			planes[i].c * centre.z + planes[i].d;
		if(fabsf(dist) < radius) break;     // straddles this plane
		if(dist < -radius) return false;    // wholly outside it
	}

	if(children.empty()) return true;
	for(size_t i = 0; i < children.size(); i++) {
		if(children[i]->visible(planes)) return true;
	}
	return false;
}

bool BoundingSphere::ray_hit(const Ray &ray) const
{
	// Only the centre is transformed, so the ray meets a sphere of the original radius at the
	// moved centre.
	Sphere moved(pos.transformed(transform), radius);
	if(!moved.check_intersection(ray)) return false;

	if(children.empty()) return true;
	for(size_t i = 0; i < children.size(); i++) {
		if(children[i]->ray_hit(ray)) return true;
	}
	return false;
}
