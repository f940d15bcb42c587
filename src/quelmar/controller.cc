/*
 * Maps a millisecond time onto a controller's range and evaluates the controller there. operator()
 * first passes t through get_timeline_time with the stored start, end and mode, then branches on
 * the class. Curves get a 0-to-1 parameter over [start, end], while waves and ramps work on the
 * mapped time in seconds. Every result passes through the axis mask.
 */
#include "quelmar/controller.h"

#include <math.h>
#include <stdint.h>

#include "gfx/curves.h"

unsigned long get_timeline_time(unsigned long t, unsigned long start,
		unsigned long end, TimelineMode mode)
{
	uint32_t t32 = (uint32_t)t;
	uint32_t s32 = (uint32_t)start;
	uint32_t e32 = (uint32_t)end;

	switch(mode) {
	case TIME_WRAP:
		if(!e32) {
			return t32;
		}
		// Example: start 1000, end 500 and t 2300 give 1000 + (1300 mod 500) = 1300; results lie
		// in [start, start + end).
		return (uint32_t)(s32 + (uint32_t)(t32 - s32) % e32);

	case TIME_CLAMP:
		if(t32 < s32) return s32;
		if(t32 > e32) return e32;
		return t32;

	case TIME_PINGPONG:
		{
			uint32_t len = e32 - s32;
			if(!len) {
				return s32;
			}
			// Example: start 0, end 1000 and t 2300 give lap 2 (even) and r 300, result 300. t
			// 3300 gives lap 3 (odd), result 1000 − 300 = 700.
			uint32_t lap = t32 / len;
			uint32_t r = t32 % len;
			return (uint32_t)(lap & 1 ? e32 - r : s32 + r);
		}

	case TIME_FREE:
	default:
		return t32;
	}
}

MotionController::MotionController(ControllerClass ctype, TimelineMode mode)
	: curve(0), freq(1.0f), ampl(1.0f), phase(0.0f), freq_func(0), ampl_func(0),
	origin(0.0f, 0.0f, 0.0f), slope(1.0f, 1.0f, 1.0f), start_time(0), end_time(0),
	timeline_mode(mode), ctype(ctype), control_axis(CTRL_X | CTRL_Y | CTRL_Z)
{
}

MotionController::MotionController(Curve *curve, unsigned long start,
		unsigned long end, TimelineMode mode)
	: MotionController(CTRL_CURVE, mode)
{
	this->curve = curve;
	start_time = start;
	end_time = end;
}

void MotionController::set_sin_func(float freq, float ampl, float phase)
{
	this->freq = freq;
	this->ampl = ampl;
	this->phase = phase;
}

void MotionController::set_sin_func(float (*freq_func)(float), float (*ampl_func)(float))
{
	this->freq_func = freq_func;
	this->ampl_func = ampl_func;
}

void MotionController::set_timing(unsigned long start, unsigned long end)
{
	start_time = start;
	end_time = end;
}

Vector3 MotionController::masked(const Vector3 &v) const
{
	return Vector3(control_axis & CTRL_X ? v.x : 0.0f,
			control_axis & CTRL_Y ? v.y : 0.0f,
			control_axis & CTRL_Z ? v.z : 0.0f);
}

Vector3 MotionController::operator()(unsigned long t) const
{
	uint32_t tt = (uint32_t)get_timeline_time(t, start_time, end_time, timeline_mode);

	switch(ctype) {
	case CTRL_CURVE:
		{
			if(!curve) {
				return Vector3(0.0f, 0.0f, 0.0f);
			}
			// Example: start 1000, end 3000 and a mapped time of 2500 give pos 1500, len 2000 and
			// u 0.75.
			uint32_t pos = tt - (uint32_t)start_time;
			uint32_t len = (uint32_t)end_time - (uint32_t)start_time;
			// An empty range stays at the start of the curve.
			float u = len ? (float)((double)pos / (double)len) : 0.0f;
			return masked((*curve)(u));
		}

	case CTRL_SIN:
	case CTRL_COS:
		{
			// phase is added to the seconds before multiplying by the frequency, so it is a time
			// offset in seconds, not an angle.
			float s = (float)(tt * 0.001);
			float f = freq_func ? freq_func(s) : freq;
			float a = ampl_func ? ampl_func(s) : ampl;
			float x = (s + phase) * f;
			float val = (ctype == CTRL_SIN ? sinf(x) : cosf(x)) * a;
			return masked(Vector3(val, val, val));
		}

	case CTRL_LIN:
		{
			float s = (float)(tt * 0.001);
			return masked(origin + slope * s);
		}

	default:
		return Vector3(0.0f, 0.0f, 0.0f);
	}
}
