/*
 * Stroke turns a pen path into sample points. move_to starts the path, and line_to and arc each
 * continue from the last stored point, adding points no more than spacing apart. points copies
 * them out.
 */
#include "stroke.h"

#include <math.h>

Stroke::Stroke(float spacing) : spacing(spacing) {}

void Stroke::move_to(float x, float y)
{
	pts.push_back(P{x, y});
}

void Stroke::line_to(float x, float y)
{
	if(pts.empty()) {
		move_to(x, y);
		return;
	}
	P from = pts.back();
	float len = hypotf(x - from.x, y - from.y);
	// A line of length 5 with spacing 2 gives ceil(2.5) = 3 steps, points 1.67 apart. A
	// zero-length line adds no point, so a repeated corner is not stored twice.
	int steps = (int)ceilf(len / spacing);
	for(int i = 1; i <= steps; i++) {
		float t = (float)i / steps;
		pts.push_back(P{from.x + (x - from.x) * t, from.y + (y - from.y) * t});
	}
}

void Stroke::arc(float cx, float cy, float rx, float ry, float a0, float a1)
{
	float sx = cx + rx * cosf(a0), sy = cy + ry * sinf(a0);
	// The joining line is skipped when the last point already sits on the arc's start, so the
	// start is not duplicated.
	if(pts.empty() || hypotf(pts.back().x - sx, pts.back().y - sy) > 1e-3f) line_to(sx, sy);
	// Enough steps for the longer radius; the arc's length is at most that.
	float len = fabsf(a1 - a0) * (rx > ry ? rx : ry);
	int steps = (int)ceilf(len / spacing);
	for(int i = 1; i <= steps; i++) {
		float a = a0 + (a1 - a0) * i / steps;
		pts.push_back(P{cx + rx * cosf(a), cy + ry * sinf(a)});
	}
}

std::vector<CurvePoint> Stroke::points(float dx, float dy) const
{
	std::vector<CurvePoint> out;
	for(const P &p : pts) out.push_back(CurvePoint{p.x + dx, p.y + dy, 0});
	return out;
}
