// A pen that draws a path of straight lines and elliptic arcs, leaving
// points about evenly spaced along it, so that a spline through them
// follows the path closely and corners stay tight.
#ifndef TOOLS_CURVES_STROKE_H_
#define TOOLS_CURVES_STROKE_H_

#include <vector>

#include "curve_write.h"

class Stroke {
public:
	// `spacing` is the largest distance between two neighbouring points.
	explicit Stroke(float spacing);

	// Starts the path at (x, y).
	void move_to(float x, float y);

	// A straight line from the current point.
	void line_to(float x, float y);

	// An arc of the ellipse about (cx, cy) with radii rx, ry from angle a0
	// to a1 in radians (counter-clockwise when a1 > a0). When the current
	// point is not the arc's start, a line leads there first.
	void arc(float cx, float cy, float rx, float ry, float a0, float a1);

	// The points in the plane z = 0, shifted by (dx, dy).
	std::vector<CurvePoint> points(float dx = 0, float dy = 0) const;

private:
	struct P {
		float x, y;
	};
	float spacing;
	std::vector<P> pts;
};

#endif  // TOOLS_CURVES_STROKE_H_
