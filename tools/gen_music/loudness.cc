#include "loudness.h"

#include <math.h>

#include "filter.h"

namespace {

const double absolute_gate = -70.0;
const double relative_gate = -10.0;

// The two stages of the K-weighting: a high shelf of about +4 dB above
// 1.5 kHz (the head) and a high-pass near 38 Hz (the RLB curve), derived
// from their analogue prototypes for any sample rate.
void k_weighting(double rate, Biquad *shelf, Biquad *highpass)
{
	double f0 = 1681.974450955533, gain_db = 3.999843853973347, q = 0.7071752369554196;
	double k = tan(M_PI * f0 / rate);
	double vh = pow(10.0, gain_db / 20.0);
	double vb = pow(vh, 0.4996667741545416);
	double a0 = 1.0 + k / q + k * k;
	*shelf = Biquad{(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
			2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0, 0.0, 0.0};

	f0 = 38.13547087602444;
	q = 0.5003270373238773;
	k = tan(M_PI * f0 / rate);
	a0 = 1.0 + k / q + k * k;
	*highpass = Biquad{1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0, 0.0, 0.0};
}

// Sums of K-weighted squares over consecutive 100 ms pieces of one channel.
void add_piece_energies(const std::vector<float> &x, size_t piece, std::vector<double> &energy)
{
	Biquad shelf, highpass;
	k_weighting(sample_rate, &shelf, &highpass);
	for(size_t p = 0; p < energy.size(); p++) {
		double sum = 0.0;
		for(size_t i = p * piece; i < (p + 1) * piece; i++) {
			double y = highpass.tick(shelf.tick(x[i]));
			sum += y * y;
		}
		energy[p] += sum;
	}
}

}  // namespace

double power_to_lufs(double power)
{
	return -0.691 + 10.0 * log10(power > 1e-20 ? power : 1e-20);
}

std::vector<double> block_powers(const StereoBuffer &in)
{
	size_t piece = (size_t)(block_hop_s * sample_rate);
	size_t pieces = in.frames() / piece;
	std::vector<double> energy(pieces, 0.0);
	add_piece_energies(in.l, piece, energy);
	add_piece_energies(in.r, piece, energy);

	std::vector<double> powers;
	for(size_t b = 0; b + 4 <= pieces; b++) {
		double sum = energy[b] + energy[b + 1] + energy[b + 2] + energy[b + 3];
		powers.push_back(sum / (4.0 * piece));
	}
	return powers;
}

double integrated_loudness(const std::vector<double> &powers)
{
	double sum = 0.0;
	size_t n = 0;
	for(double p : powers) {
		if(power_to_lufs(p) > absolute_gate) {
			sum += p;
			n++;
		}
	}
	if(n == 0) return absolute_gate;
	double gate = power_to_lufs(sum / n) + relative_gate;

	sum = 0.0;
	n = 0;
	for(double p : powers) {
		double l = power_to_lufs(p);
		if(l > absolute_gate && l > gate) {
			sum += p;
			n++;
		}
	}
	return n ? power_to_lufs(sum / n) : absolute_gate;
}

float sample_peak(const StereoBuffer &in)
{
	float peak = 0.0f;
	for(size_t i = 0; i < in.frames(); i++) {
		peak = fmaxf(peak, fabsf(in.l[i]));
		peak = fmaxf(peak, fabsf(in.r[i]));
	}
	return peak;
}
