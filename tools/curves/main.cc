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

// "QTRZ" in one continuous stroke, 100 units wide and centred on the
// origin. The joins are ligatures: the Q's tail runs on under the T into
// its stem, the T's bar runs on into the R's top, and the R's leg runs on
// into the Z's bottom bar. The T's bar and the R's stem are gone over twice.
std::vector<CurvePoint> logo_points()
{
	Stroke s(2.0f);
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
	return s.points(0, -(tail_y + 15) * 0.5f);
}

// A strand along x from 0 to 45 with a gentle wave whose ripple grows
// towards the far end. The part turns x into the strand's length.
std::vector<CurvePoint> strand_points()
{
	std::vector<CurvePoint> pts;
	for(int i = 0; i <= 45; i++) {
		float x = (float)i;
		float y = 11 * sinf(x / 6.5f) + 4 * sinf(x / 2.7f + 1) * (x / 45);
		pts.push_back(CurvePoint{x, y, 0});
	}
	return pts;
}

// A strand along x from 0 to about 42 that curls into small loops where it
// doubles back, its sway dying down towards the end.
std::vector<CurvePoint> curl_points()
{
	std::vector<CurvePoint> pts;
	const int n = 72;
	for(int i = 0; i <= n; i++) {
		float t = (float)i / n;
		float x = 42 * t + 4 * sinf(6 * pi * t);
		float y = 12 * sinf(3 * pi * t) * (1 - 0.5f * t) + 3.5f * cosf(6 * pi * t) - 3.5f;
		pts.push_back(CurvePoint{x, y, 0});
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
		&& write_curve_file((dir + "/design00").c_str(), "design00", "catmullrom", strand_points())
		&& write_curve_file((dir + "/design01").c_str(), "design01", "bspline", curl_points());
	return ok ? 0 : 1;
}
