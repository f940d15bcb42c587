/*
 * Coefficient setup and per-sample update for the state-variable and one-pole filters.
 */
#include "filter.h"

#include <math.h>

#include "audio.h"

void Svf::set(double cutoff_hz, double q)
{
	if(cutoff_hz < 20.0) cutoff_hz = 20.0;
	if(cutoff_hz > 0.45 * sample_rate) cutoff_hz = 0.45 * sample_rate;
	// tan prewarps the cutoff so it lands where asked; the clamp keeps it well below its pole at
	// Nyquist.
	double g = tan(M_PI * cutoff_hz / sample_rate);
	k = 1.0 / q;
	a1 = 1.0 / (1.0 + g * (g + k));
	a2 = g * a1;
	a3 = g * a2;
}

void Svf::tick(float x)
{
	double v3 = x - ic2;
	double v1 = a1 * ic1 + a2 * v3;
	double v2 = ic2 + a2 * ic1 + a3 * v3;
	ic1 = 2.0 * v1 - ic1;
	ic2 = 2.0 * v2 - ic2;
	low = (float)v2;
	band = (float)v1;
	high = (float)(x - k * v1 - v2);
}

void OnePole::set(double cutoff_hz)
{
	a = (float)(1.0 - exp(-2.0 * M_PI * cutoff_hz / sample_rate));
}
