#include "p_dcurve.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "sync/show_tracks.h"
#include "gfx/curve_file.h"
#include "gfx/curves.h"
#include "math/vmath.h"
#include "quelmar/camera.h"
#include "quelmar/rend_curve.h"
#include "quelmar/render_state.h"
#include "quelmar/scene.h"
#include "quelmar/texman.h"

namespace {

// Exit status when a design curve cannot be read: the show cannot run
// without it, and a launcher must not mistake that for a completed show.
const int missing_content_status = 1;

const Color strand_color(0.3f, 0.4f, 1.0f, 1.0f);
const float strand_width = 3.5f;
const float left_group = -100.0f;  // xoffset of the first curve's strands
const float right_group = 650.0f;  // and of the second's

// The curves and their strokes live for the whole run.
Curve *curve0, *curve1;
RendCurve *rend_curve0, *rend_curve1;

// Set by draw_part before each strand is drawn and read by the curves'
// point transform while the stroke is evaluated.
float t;
float xoffset;
float offset;
float mult;

// The strand transform of the current t, xoffset, offset and mult, made
// again whenever one of them changes.
struct PreparedXform {
	float t = NAN, xoffset = NAN, offset = NAN, mult = NAN;
	DCurveStrandXform xform{0.0f, 0.0f, DCurveStrand{0.0f, 0.0f}};
} prepared;

Vector3 curve0_xform(const Vector3 &p)
{
	if(prepared.t != t || prepared.xoffset != xoffset || prepared.offset != offset ||
			prepared.mult != mult) {
		prepared.xform = DCurveStrandXform(t, xoffset, DCurveStrand{offset, mult});
		prepared.t = t;
		prepared.xoffset = xoffset;
		prepared.offset = offset;
		prepared.mult = mult;
	}
	return prepared.xform(p);
}

// The curve file as a strand stroke; ends the program when it cannot be
// read.
Curve *load_design(const char *path, RendCurve **rend)
{
	Curve *curve = load_curve(path);
	if(!curve) {
		// The curve loader has logged the cause.
		printf("PAPARIA!\n");
		exit(missing_content_status);
	}
	curve->set_arc_parametrization(true);
	curve->set_xform_func(curve0_xform);

	*rend = new RendCurve(curve);
	(*rend)->set_width(strand_width);
	(*rend)->get_material_ptr()->diffuse_color = strand_color;
	(*rend)->set_blending_mode(BLEND_ONE, BLEND_ONE);
	(*rend)->get_material_ptr()->set_texture(get_texture("data/img/pulse2.png"), TEXSLOT_BASE);
	return curve;
}

void draw_strands(RendCurve *rend, const Color &color, float width, float fade, float group,
		const DCurveStrand *strands)
{
	Material *mat = rend->get_material_ptr();
	mat->diffuse_color = Color(color.r * fade, color.g * fade, color.b * fade, color.a);
	rend->set_width(width);
	xoffset = group;
	float len = dcurve_growth(t);
	for(int i = 0; i < DCURVE_STRANDS; i++) {
		offset = strands[i].offset;
		mult = strands[i].mult;
		rend->render_segm(0.0f, len, LOCAL_PRS_TIME);
	}
}

}  // namespace

float dcurve_fade(float secs)
{
	if(secs < 2.0f) return 0.5f * secs;
	if(secs < 8.0f) return 1.0f;
	return fmaxf(0.0f, 1.0f - 0.5f * (secs - 8.0f));
}

float dcurve_growth(float secs)
{
	return fminf(secs / 5.0f, 1.0f);
}

void dcurve_strands(DCurveStrand strands[2 * DCURVE_STRANDS])
{
	srand(0);
	for(int i = 0; i < 2 * DCURVE_STRANDS; i++) {
		strands[i].offset = frand(1.0f) * 200.0f;
		strands[i].mult = frand(2.0f) - 1.0f;
	}
}

Vector3 dcurve_strand_xform(const Vector3 &p, float secs, float group_x, const DCurveStrand &strand)
{
	return DCurveStrandXform(secs, group_x, strand)(p);
}

// Turned about z, then scaled (the y scale depends on the point's own x,
// which bends the strand into a wave), then moved into place: worked out
// directly rather than through matrices.
DCurveStrandXform::DCurveStrandXform(float secs, float xoffset, const DCurveStrand &strand)
{
	float k = 4.0f + dcurve_growth(secs);  // 4 to 5 over the first five seconds
	float turn = half_pi - 0.02f * secs;
	cos_turn = cosf(turn);
	sin_turn = sinf(turn);
	wave = strand.mult;
	sx = k * (1.0f + secs * wave / 15.0f);
	y_growth = k * secs * wave;
	z_scale = k;
	group_x = xoffset;
	strand_y = strand.offset;
}

Vector3 DCurveStrandXform::operator()(const Vector3 &p) const
{
	float rx = p.x * cos_turn - p.y * sin_turn;
	float ry = p.x * sin_turn + p.y * cos_turn;
	float sy = sinf(p.x / 10.0f + wave) + y_growth;
	return Vector3(rx * sx + group_x - 250.0f, ry * sy + strand_y - 50.0f, p.z * z_scale);
}

float dcurve_extra_half_width(const BaseCamera *cam, float frame_aspect)
{
	const float design_aspect = 4.0f / 3.0f;
	if(!cam || !(frame_aspect > design_aspect)) return 0.0f;
	// The strands' plane is where the camera looks, its distance away.
	const float distance = 1000.0f;
	float half_width = distance * tanf(0.5f * cam->get_fov() * cam->get_aspect());
	return half_width * (frame_aspect / design_aspect - 1.0f);
}

DCurvePart::DCurvePart()
	: dsys::ScenePart("dcurve", (Scene*)0),
	  tracks(this, part_track_values("dcurve"), true)
{
	set_scene(new Scene);
	scene->add_camera(new TargetCamera(Vector3(0.0f, 0.0f, -1000.0f), Vector3(0.0f, 0.0f, 0.0f)));
	scene->set_auto_clear(false);

	curve0 = load_design("data/curves/design00", &rend_curve0);
	curve1 = load_design("data/curves/design01", &rend_curve1);
}

DCurvePart::~DCurvePart()
{
}

void DCurvePart::draw_part()
{
	t = (float)time / 1000.0f;
	tracks.begin_camera(dynamic_cast<TargetCamera*>(scene->get_active_camera()), LOCAL_PRS_TIME);
	scene->render(LOCAL_PRS_TIME);
	Color color(tracks.value("color.r", strand_color.r), tracks.value("color.g", strand_color.g),
			tracks.value("color.b", strand_color.b), strand_color.a);
	float width = tracks.value("width", strand_width);

	float fade = dcurve_fade(t);
	// The same strands every frame: the picture depends on the time alone.
	DCurveStrand strands[2 * DCURVE_STRANDS];
	dcurve_strands(strands);

	// On a frame wider than 4:3 the groups move apart by half the width the
	// frame gains, so that they keep to its sides as they do on 4:3.
	float spread = 0.5f * dcurve_extra_half_width(scene->get_active_camera(), get_frame_aspect());
	set_zbuffering(false);
	draw_strands(rend_curve0, color, width, fade, left_group - spread, strands);
	draw_strands(rend_curve1, color, width, fade, right_group + spread, strands + DCURVE_STRANDS);
	set_zbuffering(true);
	tracks.end_camera();
}
