// The discrete Fourier transform of a block of real samples, for the
// music's spectrum: an iterative radix-2 transform with its twiddles and
// bit reversal worked out once for the block's size.
#ifndef COMMON_FFT_H_
#define COMMON_FFT_H_

#include <complex>
#include <vector>

class RealFft {
public:
	// size: a power of two, at least 2.
	explicit RealFft(int size);

	int size() const { return (int)reversed_.size(); }
	// The first size / 2 + 1 bins of the transform of in (size values):
	// bin k is the sum of in[n] * e^(-2 pi i k n / size).
	void transform(const float *in, std::complex<float> *out);

private:
	std::vector<int> reversed_;
	std::vector<std::complex<double>> twiddle_;  // e^(-2 pi i k / size), k < size / 2
	std::vector<std::complex<double>> work_;
};

#endif  // COMMON_FFT_H_
