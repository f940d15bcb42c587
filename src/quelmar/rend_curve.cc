#include "quelmar/rend_curve.h"

#include <vector>

#include "quelmar/draw.h"
#include "quelmar/geom_types.h"

RendCurve::RendCurve(Curve *curve)
	: curve(curve), width(1.0f), stroke(false), detail(5),
	blend_src(BLEND_SRC_ALPHA), blend_dst(BLEND_ONE_MINUS_SRC_ALPHA)
{
}

RendCurve::~RendCurve() {}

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
		float step = (end - start) / count;

		// The lines are drawn in world space, so the points go through the
		// node's transform here; all segments go in one draw call.
		std::vector<Vertex> ends;
		ends.reserve(2 * count);
		Vector3 p = (*curve)(start).transformed(xform);
		for(int k = 0; k < count; k++) {
			Vector3 q = (*curve)(start + (k + 1) * step).transformed(xform);
			float u0 = segm ? (float)k / count : 0.0f;
			float u1 = segm ? (float)(k + 1) / count : 1.0f;
			ends.push_back(Vertex(p, u0, 0.0f, white));
			ends.push_back(Vertex(q, u1, 0.0f, white));
			p = q;
		}
		draw_lines(ends.data(), (int)ends.size(), width, col);
		set_matrix(XFORM_WORLD, xform);
	}

	set_alpha_blending(false);
	set_zwrite(true);
	disable_texture_unit(0);
	return true;
}
