// Bounding volumes for frustum culling and cheap ray queries. A volume may
// hold child volumes: one with children counts as visible, or hit, only
// when one of its children is. The only concrete kind is the sphere.
#ifndef QUELMAR_BOUNDING_H_
#define QUELMAR_BOUNDING_H_

#include <vector>

#include "math/vmath.h"
#include "quelmar/camera.h"

class BoundingVolume {
public:
	// Not owned: deleting a volume leaves its children alone.
	std::vector<BoundingVolume*> children;
	// Object to world, applied to the volume before every test.
	Matrix4x4 transform;

	BoundingVolume() {}
	virtual ~BoundingVolume() {}

	virtual void set_transform(const Matrix4x4 &m);
	// True when the ray hits the volume (and one of its children, if any).
	virtual bool ray_hit(const Ray &ray) const = 0;
	// True unless the volume lies entirely outside one of the six planes
	// (and, with children, unless every child does).
	virtual bool visible(const FrustumPlane *planes) const = 0;
};

// A sphere given in object space; the transform moves its centre but never
// scales its radius.
class BoundingSphere : public BoundingVolume, public Sphere {
public:
	BoundingSphere(const Vector3 &pos, float rad);

	bool ray_hit(const Ray &ray) const override;
	// Stops at the first plane the sphere straddles, so a sphere reaching
	// into the frustum is never rejected (though one that straddles an early
	// plane and lies outside a later one is kept as well).
	bool visible(const FrustumPlane *planes) const override;
};

#endif  // QUELMAR_BOUNDING_H_
