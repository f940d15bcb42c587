// Filters for the instruments, the effects and the master bus.
#ifndef GEN_MUSIC_FILTER_H_
#define GEN_MUSIC_FILTER_H_

// A two-pole state-variable filter in trapezoidal form: it stays stable and
// free of zipper noise while its cutoff moves every few samples. One call
// of tick() yields the lowpass, bandpass and highpass outputs together.
class Svf {
public:
	Svf() : a1(0), a2(0), a3(0), k(1), ic1(0), ic2(0), low(0), band(0), high(0) {}

	// Cutoff in Hz (clamped to the audible range), q above 0.5; 0.707 is
	// flat, higher values resonate.
	void set(double cutoff_hz, double q);
	void tick(float x);

	double a1, a2, a3, k;
	double ic1, ic2;
	float low, band, high;
};

// A one-pole lowpass (and its complementary highpass) for gentle tone
// shaping and DC removal.
class OnePole {
public:
	OnePole() : a(1.0f), z(0.0f) {}

	void set(double cutoff_hz);
	float low(float x)
	{
		z += a * (x - z);
		return z;
	}
	float high(float x) { return x - low(x); }

private:
	float a;
	float z;
};

// A direct-form biquad in double precision, for the measurement filters
// whose coefficients are given directly.
struct Biquad {
	double b0, b1, b2, a1, a2;
	double z1, z2;

	double tick(double x)
	{
		double y = b0 * x + z1;
		z1 = b1 * x - a1 * y + z2;
		z2 = b2 * x - a2 * y;
		return y;
	}
};

#endif  // GEN_MUSIC_FILTER_H_
