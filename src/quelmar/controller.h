// Motion controllers: procedural Vector3 values as a function of time, from
// a curve, a sine or cosine wave or a linear ramp. Transform nodes add them
// to positions, use them as Euler angles or multiply scales by them.
//
// Times are unsigned 32-bit milliseconds (carried in unsigned long); the
// wave and ramp functions work in seconds.
#ifndef QUELMAR_CONTROLLER_H_
#define QUELMAR_CONTROLLER_H_

#include "math/vector.h"

class Curve;

// How a time maps onto a range [start, end]. The int underlying type makes
// every int a valid value, so modes outside the list are well defined.
enum TimelineMode : int {
	TIME_WRAP,      // start + ((t - start) mod end); t itself when end is 0
	TIME_CLAMP,     // t clamped to [start, end]
	TIME_FREE,      // t unchanged
	TIME_PINGPONG   // back and forth: start + r on even laps, end - r on odd
};

// Fixed to int like TimelineMode: an unknown class yields a zero vector.
enum ControllerClass : int { CTRL_CURVE, CTRL_SIN, CTRL_COS, CTRL_LIN };

// Axis bits of the control mask: disabled axes yield 0.
enum { CTRL_X = 1, CTRL_Y = 2, CTRL_Z = 4 };

// t mapped onto [start, end] by the mode, in unsigned 32-bit arithmetic (so
// differences wrap modulo 2^32). TIME_WRAP takes the remainder by end and
// TIME_PINGPONG counts laps of t itself, which for start 0 are the plain
// repeat and back-and-forth mappings. Modes outside the enumeration act as
// TIME_FREE; TIME_PINGPONG over an empty range gives start.
unsigned long get_timeline_time(unsigned long t, unsigned long start,
		unsigned long end, TimelineMode mode);

// A plain value: nodes keep copies. The curve is not owned.
class MotionController {
public:
	MotionController(ControllerClass ctype, TimelineMode mode);
	// A curve controller that runs the curve from 0 to 1 over [start, end].
	MotionController(Curve *curve, unsigned long start, unsigned long end,
			TimelineMode mode);

	void set_curve(Curve *curve) { this->curve = curve; }
	Curve *get_curve() const { return curve; }

	void set_sin_func(float freq, float ampl, float phase);
	// Either function may be null: the constant is used instead.
	void set_sin_func(float (*freq_func)(float), float (*ampl_func)(float));

	void set_origin(const Vector3 &v) { origin = v; }
	void set_origin(float v) { origin = Vector3(v, v, v); }
	void set_slope(const Vector3 &v) { slope = v; }
	void set_slope(float v) { slope = Vector3(v, v, v); }

	void set_timing(unsigned long start, unsigned long end);
	unsigned long get_start_time() const { return start_time; }
	unsigned long get_end_time() const { return end_time; }

	void set_timeline_mode(TimelineMode mode) { timeline_mode = mode; }
	TimelineMode get_timeline_mode() const { return timeline_mode; }
	void set_controller_type(ControllerClass ctype) { this->ctype = ctype; }
	ControllerClass get_controller_type() const { return ctype; }
	void set_control_axis(unsigned int mask) { control_axis = mask; }
	unsigned int get_control_axis() const { return control_axis; }

	// The value at t (milliseconds); (0, 0, 0) for a curve controller without
	// a curve and for an unknown class.
	Vector3 operator()(unsigned long t) const;

private:
	Curve *curve;
	float freq, ampl, phase;
	float (*freq_func)(float);
	float (*ampl_func)(float);
	Vector3 origin, slope;
	unsigned long start_time, end_time;
	TimelineMode timeline_mode;
	ControllerClass ctype;
	unsigned int control_axis;

	Vector3 masked(const Vector3 &v) const;
};

#endif  // QUELMAR_CONTROLLER_H_
