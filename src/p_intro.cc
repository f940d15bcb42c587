#include "p_intro.h"

#include <math.h>
#include <stdlib.h>

#include "sync/show_tracks.h"
#include "gfx/curve_file.h"
#include "gfx/curves.h"
#include "math/constants.h"
#include "quelmar/camera.h"
#include "quelmar/light.h"
#include "quelmar/rend_curve.h"
#include "quelmar/scene.h"
#include "quelmar/texman.h"

namespace {

// Exit status when the logo cannot be built: the show cannot run without
// it, and a launcher must not mistake that for a completed show.
const int missing_content_status = 1;

const unsigned long window_cycle = 1800;  // ms for the window to run the curve once
const unsigned long window_length = 360;  // ms of the cycle the window spans
// The stroke's own look, unless the part's tracks say otherwise.
const float stroke_width = 0.75f;
const Color stroke_color(56.0f / 255.0f, 1.0f, 75.0f / 255.0f, 1.0f);

Curve *vendra;
RendCurve *rend_vendra;
// The part's local time in seconds, set by every frame before the stroke
// is drawn; the curve's point transform reads it.
float t;

Vector3 curve_xform(const Vector3 &p)
{
	return intro_wave(p, t);
}

// Samples a period of the wave's finest ripple (sin(10 t x), a period of
// 2 pi / 10 t along x) that the stroke takes. Eight come at most 8 % short
// of a crest, and a pixel of the band takes in many ripples, sampled at
// different places on each, so the band's edges run smooth; the stroke's
// own steps are a few hundredths of a unit long, more than a whole
// ripple by the end of the wave.
const float samples_per_ripple = 8.0f;

// The spacing the stroke samples the wave at, in logo units; 0 once the
// wave has faded out and the logo is merely lifted.
float wave_spacing(float secs)
{
	if(secs <= 0.0f || secs >= 10.0f) return 0.0f;
	return two_pi / (10.0f * secs) / samples_per_ripple;
}

}  // namespace

StrokeWindow intro_stroke_window(unsigned long msec)
{
	unsigned long ptime = msec % window_cycle;
	StrokeWindow w;
	w.start = (float)ptime / (float)window_cycle;
	w.end = fminf((float)(ptime + window_length) / (float)window_cycle, 0.999f);
	return w;
}

Vector3 intro_wave(const Vector3 &p, float secs)
{
	float x = p.x;
	float b = secs / 10.0f;
	if(b >= 1.0f) b = 1.0f;  // the wave has faded out

	float a1 = 0.5f * (float)sin(10.0f * secs * x) + 0.5f;
	float a2 = 0.5f * (float)sin(cos(x) + 13.0f * secs) + 0.5f;
	float h = 0.5f * (a1 + a2);
	float c = 0.5f * (float)sin(5.0 * cos(x / 10.0f + secs)) + 0.5f;
	float k = 3.0f * c * h;  // vertical scale of the wave, 0 to 3
	float m = 10.0f * (float)(cos(sin(x / 6.0f) + secs) + 0.5 * sin(2.0f * secs));  // vertical offset

	return Vector3(x, (m + (1.0f - m) * b) + (k + (1.0f - k) * b) * p.y, p.z);
}

IntroPart::IntroPart()
	: dsys::ScenePart("intro", (Scene*)0),
	  tracks(this, part_track_values("intro"), true)
{
	set_scene(new Scene);
	clear_frame_as_part();
	scene->add_camera(new TargetCamera(Vector3(0.0f, 10.0f, -130.0f), Vector3(0.0f, 0.0f, 0.0f)));
	scene->add_light(new PointLight(Vector3(-100.0f, 100.0f, -100.0f), Color(1.0f, 1.0f, 1.0f, 1.0f)));

	if(!(vendra = load_curve("data/curves/qtrz.curve"))) {
		exit(missing_content_status);
	}
	vendra->set_arc_parametrization(true);
	vendra->set_xform_func(curve_xform);

	rend_vendra = new RendCurve(vendra);
	rend_vendra->set_width(stroke_width);
	rend_vendra->get_material_ptr()->diffuse_color = stroke_color;
	rend_vendra->set_blending_mode(BLEND_ONE, BLEND_ONE);
	// Without its texture the stroke is drawn plain; the image loader has
	// said why.
	rend_vendra->get_material_ptr()->set_texture(get_texture("data/img/pulse.png"), TEXSLOT_BASE);
}

IntroPart::~IntroPart()
{
	delete rend_vendra;
	rend_vendra = 0;
	delete vendra;
	vendra = 0;
}

void IntroPart::draw_part()
{
	t = (float)time / 1000.0f;
	rend_vendra->set_width(tracks.value("width", stroke_width));
	rend_vendra->get_material_ptr()->diffuse_color = Color(tracks.value("color.r", stroke_color.r),
			tracks.value("color.g", stroke_color.g), tracks.value("color.b", stroke_color.b), stroke_color.a);

	tracks.begin_camera(dynamic_cast<TargetCamera*>(scene->get_active_camera()), time);
	scene->render(time);

	StrokeWindow w = intro_stroke_window(time);
	rend_vendra->set_xform_spacing(wave_spacing(t));
	rend_vendra->render_segm(w.start, w.end, LOCAL_PRS_TIME);
	tracks.end_camera();
}
