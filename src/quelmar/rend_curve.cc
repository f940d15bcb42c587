#include "quelmar/rend_curve.h"

#include <math.h>

#include "quelmar/draw.h"
#include "quelmar/geom_types.h"

namespace {

// How far a point may lie off the line that replaces it, as a share of the
// stroke's half-width, and how many lines may become one: a fine curve
// drawn wide spends most of its lines where it is nearly straight.
const float thinning_tolerance = 0.05f;
const int thinning_max_run = 8;

// Distance of p from the line through a and b.
float distance_from_line(const Vector3 &p, const Vector3 &a, const Vector3 &b)
{
	Vector3 ab = b - a;
	float len_sq = ab.length_sq();
	if(len_sq <= 0.0f) return (p - a).length();
	return cross_product(p - a, ab).length() / sqrtf(len_sq);
}

// Keeps the first and last points of a chain and every point that lies
// further than tolerance from the line between the last point kept and the
// next one, with their u; returns how many are left. Within a run the
// check is against the run's end, so a run is at most max_run lines long
// and its middle may stray up to twice as far.
int thin_chain(Vector3 *points, float *u, int count, float tolerance)
{
	if(count < 3) return count;
	int kept = 1;  // points[0] stays
	int run = 0;
	for(int k = 1; k < count - 1; k++) {
		run++;
		bool straight = run < thinning_max_run &&
				distance_from_line(points[k], points[kept - 1], points[k + 1]) <= tolerance;
		if(straight) continue;
		points[kept] = points[k];
		u[kept] = u[k];
		kept++;
		run = 0;
	}
	points[kept] = points[count - 1];
	u[kept] = u[count - 1];
	return kept + 1;
}

}  // namespace

RendCurve::RendCurve(Curve *curve)
	: curve(curve), width(1.0f), stroke(false), detail(5), xform_spacing(0.0f),
	blend_src(BLEND_SRC_ALPHA), blend_dst(BLEND_ONE_MINUS_SRC_ALPHA)
{
}

RendCurve::~RendCurve() {}

void RendCurve::set_curve(Curve *curve)
{
	this->curve = curve;
	cache = PointCache();
}

void RendCurve::set_blending_mode(BlendingFactor src, BlendingFactor dst)
{
	blend_src = src;
	blend_dst = dst;
}

bool RendCurve::render(unsigned long time)
{
	return draw_stroke(0.0f, 1.0f, false, time);
}

bool RendCurve::render_segm(float start, float end, unsigned long time)
{
	return draw_stroke(start, end, true, time);
}

bool RendCurve::draw_stroke(float start, float end, bool segm, unsigned long time)
{
	if(!curve) return false;

	Matrix4x4 xform = get_prs(time).get_xform_matrix();
	set_matrix(XFORM_WORLD, xform);

	material.set_glmaterial();
	if(Texture *tex = material.get_texture(TEXSLOT_BASE)) {
		set_texture(0, tex);
		enable_texture_unit(0);
		set_texture_coord_index(0, 0);
		set_texture_unit_color(0, TOP_MODULATE, TARG_TEXTURE, TARG_PREV, TARG_NONE);
		set_texture_unit_alpha(0, TOP_MODULATE, TARG_TEXTURE, TARG_PREV, TARG_NONE);
	}

	set_alpha_blending(true);
	set_zwrite(false);
	set_blend_func(blend_src, blend_dst);

	int count = curve->get_segment_count() * detail;
	if(count > 1) {
		const Color white(1.0f, 1.0f, 1.0f, 1.0f);
		Color col = segm ? material.diffuse_color : white;

		// The lines are drawn in world space, so the points go through the
		// curve's transform function and the node's transform here; all
		// segments go in one draw call. The points are what the curve's
		// operator() yields, worked out from its cached raw points.
		const std::vector<Vector3> &raw = raw_points(start, end, count);
		CurveXformFunc func = curve->get_xform_func();
		world_points.resize(count + 1);
		for(int k = 0; k <= count; k++) {
			world_points[k] = (func ? func(raw[k]) : raw[k]).transformed(xform);
		}
		int points = count + 1;
		if(segm) {
			point_u.resize(count + 1);
			for(int k = 0; k <= count; k++) {
				point_u[k] = (float)k / count;
			}
			// Where the curve's transform ripples faster than the steps,
			// the stroke follows the ripple rather than wherever the steps
			// land on it.
			if(refiner.refine(raw.data(), world_points.data(), point_u.data(), points, func,
					xform, xform_spacing, 0.5f * thinning_tolerance * width)) {
				world_points.swap(refiner.points());
				point_u.swap(refiner.u());
				points = (int)world_points.size();
			}
			// With u running along the range, fewer, longer lines carry
			// the texture as the short ones did. Checked at half the
			// tolerance, since a run's middle may stray twice as far.
			points = thin_chain(world_points.data(), point_u.data(), points,
					0.5f * thinning_tolerance * width);
		}
		draw_line_chain(world_points.data(), points, segm ? point_u.data() : 0, width, col);
		set_matrix(XFORM_WORLD, xform);
	}

	set_alpha_blending(false);
	set_zwrite(true);
	disable_texture_unit(0);
	return true;
}

const std::vector<Vector3> &RendCurve::raw_points(float start, float end, int count)
{
	// An ease curve is another curve that may change behind this one's
	// back: with one, nothing is kept.
	bool keep = !curve->get_ease_curve();
	if(keep && cache.curve == curve && *cache.kind == typeid(*curve) &&
			cache.count == count && cache.start == start && cache.end == end &&
			cache.arc_parametrization == curve->get_arc_parametrization() &&
			cache.control_points == curve->get_control_points()) {
		return cache.points;
	}

	// Points at start + k step, the first at start itself.
	float step = (end - start) / count;
	cache.points.resize(count + 1);
	cache.points[0] = curve->interpolate(start);
	for(int k = 1; k <= count; k++) {
		cache.points[k] = curve->interpolate(start + k * step);
	}

	cache.curve = keep ? curve : 0;
	cache.kind = &typeid(*curve);
	cache.control_points = curve->get_control_points();
	cache.arc_parametrization = curve->get_arc_parametrization();
	cache.start = start;
	cache.end = end;
	cache.count = count;
	return cache.points;
}
