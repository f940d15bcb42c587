/*
 * Computes a real block's spectrum by copying the samples into bit-reversed positions and then
 * combining butterflies of doubling length, using tables the constructor builds for one size.
 */
#include "common/fft.h"

#include <math.h>

RealFft::RealFft(int size) : reversed_(size), twiddle_(size / 2), work_(size)
{
	int bits = 0;
	while((1 << bits) < size) bits++;
	for(int i = 0; i < size; i++) {
		int r = 0;
		// With size 8 (three bits), index 1, binary 001, goes to 4, binary 100.
		for(int b = 0; b < bits; b++) r |= ((i >> b) & 1) << (bits - 1 - b);
		reversed_[i] = r;
	}
	for(int k = 0; k < size / 2; k++) twiddle_[k] = std::polar(1.0, -2.0 * M_PI * k / size);
}

void RealFft::transform(const float *in, std::complex<float> *out)
{
	const int n = size();
	for(int i = 0; i < n; i++) work_[reversed_[i]] = in[i];
	for(int len = 2; len <= n; len *= 2) {
		int step = n / len;
		for(int start = 0; start < n; start += len) {
			for(int k = 0; k < len / 2; k++) {
				std::complex<double> a = work_[start + k];
				std::complex<double> b = work_[start + k + len / 2] * twiddle_[k * step];
				work_[start + k] = a + b;
				work_[start + k + len / 2] = a - b;
			}
		}
	}
	for(int k = 0; k <= n / 2; k++) out[k] = std::complex<float>(work_[k]);
}
