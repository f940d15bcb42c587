// Curve strokes: a curve drawn as a chain of wide, camera-facing line
// segments, blended and textured with a material. The renderer is a
// transform node, so the stroke is placed and animated like any other node.
#ifndef QUELMAR_REND_CURVE_H_
#define QUELMAR_REND_CURVE_H_

#include <typeinfo>
#include <vector>

#include "gfx/curves.h"
#include "quelmar/material.h"
#include "quelmar/render_state.h"
#include "quelmar/stroke_refine.h"
#include "quelmar/xform_node.h"

class RendCurve : public XFormNode {
public:
	// The curve is not owned; its owner deletes it after the renderer.
	RendCurve(Curve *curve = 0);
	virtual ~RendCurve();

	void set_curve(Curve *curve);
	Curve *get_curve() const { return curve; }

	// Half-width of the strip at both ends of every segment.
	void set_width(float width) { this->width = width; }
	float get_width() const { return width; }

	// Line segments per curve segment.
	void set_detail(int detail) { this->detail = detail; }
	int get_detail() const { return detail; }

	// The finest detail, in the curve's own units, that its transform
	// function puts into the stroke (a fraction of a ripple's period):
	// render_segm samples longer lines through the transform at that
	// spacing and keeps the points that carry the shape. 0, the default,
	// samples at the even steps only. render keeps the even steps, since
	// its texture repeats once on each of their lines.
	void set_xform_spacing(float spacing) { xform_spacing = spacing; }
	float get_xform_spacing() const { return xform_spacing; }

	// Stored for the caller; the drawing does not depend on it.
	void set_stroke(bool stroke) { this->stroke = stroke; }

	void set_blending_mode(BlendingFactor src, BlendingFactor dst);

	void set_material(const Material &mat) { material = mat; }
	Material get_material() const { return material; }
	// For editing the material in place.
	Material *get_material_ptr() { return &material; }

	// Draws the whole curve in white, the base texture repeated once per
	// line segment. Returns false, touching no render state, when no curve
	// is set.
	bool render(unsigned long time);
	// Draws the curve between the parameters start and end in the
	// material's diffuse colour, the base texture running once along the
	// range. Returns false, touching no render state, when no curve is set.
	bool render_segm(float start, float end, unsigned long time);

private:
	Curve *curve;
	float width;
	bool stroke;
	int detail;
	float xform_spacing;
	BlendingFactor blend_src, blend_dst;
	Material material;

	// The curve's points at the range's even parameter steps, before its
	// transform function: a stroke drawn again over the same range (the
	// strands of a group, or every frame once a stroke has grown) reuses
	// them. They are kept with what they were computed from and computed
	// anew whenever any of it differs.
	struct PointCache {
		const Curve *curve = 0;
		const std::type_info *kind = 0;
		std::vector<Vector3> control_points;
		bool arc_parametrization = false;
		float start = 0.0f, end = 0.0f;
		int count = 0;
		std::vector<Vector3> points;
	};
	PointCache cache;
	// Scratch of every draw, kept to spare allocations.
	std::vector<Vector3> world_points;
	std::vector<float> point_u;
	StrokeRefiner refiner;

	// The common drawing: segm selects render_segm's colour and texture
	// coordinates.
	bool draw_stroke(float start, float end, bool segm, unsigned long time);
	// The count + 1 curve points from start to end, as interpolate yields
	// them, from the cache when it still holds.
	const std::vector<Vector3> &raw_points(float start, float end, int count);
};

#endif  // QUELMAR_REND_CURVE_H_
