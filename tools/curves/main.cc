// curve_gen: writes the show's curve files: the intro's logo stroke and the
// two design strands.
// Usage: curve_gen <curves directory>
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "curve_write.h"
#include "stroke.h"

namespace {

const float pi = 3.14159265f;
const float logo_width = 122, logo_height = 40;

// "QTRZ" in one continuous stroke, drawn 100 units wide and centred on the
// origin, then stretched to `logo_width` by `logo_height`: at the intro's
// camera the logo spans some five sixths of the frame's width. The joins are ligatures: the Q's tail runs on under the T into
// its stem, the T's bar runs on into the R's top, and the R's leg runs on
// into the Z's bottom bar. The T's bar and the R's stem are gone over twice.
std::vector<CurvePoint> logo_points()
{
	// Points at most 2 units apart once stretched.
	Stroke s(2.0f * 100 / logo_width);
	const float deg = pi / 180;
	// Q: from inside the ring out to it at -50 degrees, once round, then
	// out along the tail.
	float qx = -39, qr = 11, qh = 15;
	float jx = qx + qr * cosf(-50 * deg), jy = qh * sinf(-50 * deg);
	float tail_y = -18;
	s.move_to(jx - 3.2f, jy + 6.8f);
	s.line_to(jx, jy);
	s.arc(qx, 0, qr, qh, -50 * deg, 310 * deg);
	s.line_to(jx + 3.0f, tail_y);
	// T: under to the stem, up, the bar's left half and back across.
	s.line_to(-13, tail_y);
	s.line_to(-13, 15);
	s.line_to(-24, 15);
	s.line_to(2, 15);
	// R: stem down and up again, bowl, leg.
	s.line_to(2, -15);
	s.line_to(2, 15);
	s.line_to(14, 15);
	s.arc(14, 7.5f, 7.5f, 7.5f, 90 * deg, -90 * deg);
	s.line_to(6, 0);
	s.line_to(25, -15);
	// Z: bottom bar, diagonal, top bar.
	s.line_to(50, -15);
	s.line_to(28, 15);
	s.line_to(50, 15);
	// The tail dips below the baseline; centre the whole stroke vertically.
	std::vector<CurvePoint> pts = s.points(0, -(tail_y + 15) * 0.5f);
	for(CurvePoint &p : pts) {
		p.x *= logo_width / 100;
		p.y *= logo_height / 33;
	}
	return pts;
}

// A flourish: a stem along x from 0 to `length` that sweeps `width` across
// in y (towards the middle of the screen once the part has turned it
// upright) with a swaying wave, and ends in a curl that winds inwards. The
// part stretches x by the strand's own factor, so the flourishes of a group
// fan out up and down from their common root.
std::vector<CurvePoint> flourish_points(float side, float length, float width)
{
	const int stem = 60, curl = 50;
	const float waves = 1.5f, curl_radius = 3.0f, turns = 1.3f;
	std::vector<CurvePoint> pts;
	for(int i = 0; i <= stem; i++) {
		float u = (float)i / stem;
		float sway = 5 * sinf(2 * pi * waves * u) * (1 - u) * u * 4;
		pts.push_back(CurvePoint{length * u, side * (width * u + sway), 0});
	}
	// The curl goes on in the stem's direction and turns to its left.
	CurvePoint end = pts[stem], before = pts[stem - 1];
	float dir = atan2f(end.y - before.y, end.x - before.x);
	float cx = end.x + curl_radius * cosf(dir + pi / 2);
	float cy = end.y + curl_radius * sinf(dir + pi / 2);
	float a0 = atan2f(end.y - cy, end.x - cx);
	for(int i = 1; i <= curl; i++) {
		float f = (float)i / curl;
		float a = a0 - 2 * pi * turns * f;
		float r = curl_radius * (1 - 0.75f * f);
		pts.push_back(CurvePoint{cx + r * cosf(a), cy + r * sinf(a), 0});
	}
	return pts;
}

}  // namespace

int main(int argc, char **argv)
{
	if(argc != 2) {
		fprintf(stderr, "usage: %s <curves directory>\n", argv[0]);
		return 1;
	}
	std::string dir = argv[1];
	bool ok = write_curve_file((dir + "/qtrz.curve").c_str(), "qtrz", "catmullrom", logo_points())
		// The left group sweeps right, the right group left: they meet in
		// the middle.
		&& write_curve_file((dir + "/design00").c_str(), "design00", "catmullrom", flourish_points(-1, 20, 62))
		&& write_curve_file((dir + "/design01").c_str(), "design01", "catmullrom", flourish_points(1, 20, 70));
	return ok ? 0 : 1;
}
