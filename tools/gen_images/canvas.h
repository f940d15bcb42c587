// Floating-point pictures that the generators paint into, and their
// conversion to the 8-bit files of the show.
#ifndef GEN_IMAGES_CANVAS_H_
#define GEN_IMAGES_CANVAS_H_

#include <stdint.h>

#include <string>
#include <vector>

struct Rgba {
	float r, g, b, a;

	Rgba() : r(0), g(0), b(0), a(0) {}
	Rgba(float r, float g, float b, float a = 1.0f) : r(r), g(g), b(b), a(a) {}

	Rgba &operator+=(const Rgba &c) { r += c.r; g += c.g; b += c.b; a += c.a; return *this; }
};

inline Rgba operator+(const Rgba &x, const Rgba &y) { return Rgba(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a); }
inline Rgba operator-(const Rgba &x, const Rgba &y) { return Rgba(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a); }
inline Rgba operator*(const Rgba &x, const Rgba &y) { return Rgba(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a); }
inline Rgba operator*(const Rgba &x, float s) { return Rgba(x.r * s, x.g * s, x.b * s, x.a * s); }
inline Rgba operator*(float s, const Rgba &x) { return x * s; }

// Colour from 8-bit components, opaque.
inline Rgba rgb8(int r, int g, int b) { return Rgba(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }

inline float clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }
inline float mixf(float a, float b, float t) { return a + (b - a) * t; }
inline Rgba mix(const Rgba &a, const Rgba &b, float t) { return a + (b - a) * t; }

// 0 below e0, 1 above e1, a smooth cubic step between (e0 > e1 reverses it).
inline float smoothstep(float e0, float e1, float x)
{
	float t = clamp01((x - e0) / (e1 - e0));
	return t * t * (3.0f - 2.0f * t);
}

// One channel of floats: masks, coverage, heights.
class Plane {
public:
	int width, height;
	std::vector<float> v;

	Plane(int width, int height);

	float &at(int x, int y) { return v[(size_t)y * width + x]; }
	float at(int x, int y) const { return v[(size_t)y * width + x]; }

	// Separable Gaussian blur; each axis either wraps around or repeats its
	// edge pixels.
	void blur(float sigma, bool wrap_x, bool wrap_y);
};

// Four channels of floats, nominally 0 to 1, top row first.
class Canvas {
public:
	int width, height;
	std::vector<Rgba> px;
	// Dither when packing; off for flat colours that must stay exact.
	bool dither;

	Canvas(int width, int height);

	Rgba &at(int x, int y) { return px[(size_t)y * width + x]; }
	const Rgba &at(int x, int y) const { return px[(size_t)y * width + x]; }

	void blur(float sigma, bool wrap_x, bool wrap_y);

	// 0xAARRGGBB pixels, each channel clamped and rounded; with `dither`, a
	// random offset of under one step keeps soft gradients from banding.
	std::vector<uint32_t> pack(uint64_t dither_seed) const;

	// Write through the show's image writers; false (after their message
	// naming the file) on failure.
	bool save_png(const std::string &path, bool alpha) const;
	bool save_jpeg(const std::string &path, int quality) const;
};

#endif  // GEN_IMAGES_CANVAS_H_
