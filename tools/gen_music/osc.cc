#include "osc.h"

namespace {

// The correction that turns a naive step at phase 0 into a band-limited one:
// nonzero only within one sample either side of the discontinuity.
double blep(double t, double dt)
{
	if(t < dt) {
		t /= dt;
		return t + t - t * t - 1.0;
	}
	if(t > 1.0 - dt) {
		t = (t - 1.0) / dt;
		return t * t + t + t + 1.0;
	}
	return 0.0;
}

}  // namespace

float Osc::saw()
{
	double v = 2.0 * phase - 1.0 - blep(phase, inc);
	advance();
	return (float)v;
}

float Osc::square()
{
	double v = phase < 0.5 ? 1.0 : -1.0;
	v += blep(phase, inc);
	double half = phase + 0.5;
	if(half >= 1.0) half -= 1.0;
	v -= blep(half, inc);
	advance();
	return (float)v;
}

float Osc::sine()
{
	double v = sin(2.0 * M_PI * phase);
	advance();
	return (float)v;
}

float Adsr::held_level(double t) const
{
	if(t < attack) return (float)(t / attack);
	double d = t - attack;
	if(d >= decay) return sustain;
	double x = 1.0 - d / decay;
	return (float)(sustain + (1.0 - sustain) * x * x);
}

float Adsr::at(double t, double held) const
{
	if(t < 0.0) return 0.0f;
	if(t < held) return held_level(t);
	double x = (t - held) / release;
	if(x >= 1.0) return 0.0f;
	return (float)(held_level(held) * (1.0 - x) * (1.0 - x));
}
