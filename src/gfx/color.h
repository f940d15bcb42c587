// RGBA colours of four floats, each clamped to [0, 1] whenever a colour is
// constructed, so arithmetic on colours saturates instead of overflowing.
#ifndef GFX_COLOR_H_
#define GFX_COLOR_H_

#include <stdint.h>

#include <ostream>

// high if value > high, else value if value >= low, else low; so a value that
// compares false both ways (NaN) becomes low.
template <class T>
inline T clamp(T value, T low, T high)
{
	return value > high ? high : (value >= low ? value : low);
}

class Color {
public:
	float r, g, b, a;

	Color() : r(0.0f), g(0.0f), b(0.0f), a(1.0f) {}  // opaque black
	// Each component clamped to [0, 1].
	Color(float r, float g, float b, float a = 1.0f)
		: r(clamp(r, 0.0f, 1.0f)), g(clamp(g, 0.0f, 1.0f)),
		b(clamp(b, 0.0f, 1.0f)), a(clamp(a, 0.0f, 1.0f)) {}
	// Opaque grey: r = g = b = v clamped, a = 1.
	explicit Color(float v) : Color(v, v, v, 1.0f) {}

	Color &operator+=(const Color &c) { return *this = Color(r + c.r, g + c.g, b + c.b, a + c.a); }
	Color &operator-=(const Color &c) { return *this = Color(r - c.r, g - c.g, b - c.b, a - c.a); }
	Color &operator*=(const Color &c) { return *this = Color(r * c.r, g * c.g, b * c.b, a * c.a); }
	// Alpha is not scaled.
	Color &operator*=(float f) { return *this = Color(r * f, g * f, b * f, a); }

	// 0xAARRGGBB; each channel times 255, truncated.
	uint32_t get_packed32() const;
	// 5-6-5: r·31 in bits 11-15, g·63 in bits 5-10, b·31 in bits 0-4.
	uint16_t get_packed16() const;
	// 5-5-5: r·31 in bits 10-14, g·31 in bits 5-9, b·31 in bits 0-4.
	uint16_t get_packed15() const;
	// The index of the nearest of 256 palette entries (see match_nearest8).
	unsigned char get_nearest8(const unsigned char *const *palette) const;
};

inline Color operator+(const Color &x, const Color &y) { return Color(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a); }
inline Color operator-(const Color &x, const Color &y) { return Color(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a); }
inline Color operator*(const Color &x, const Color &y) { return Color(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a); }
// Alpha is not scaled.
inline Color operator*(const Color &c, float f) { return Color(c.r * f, c.g * f, c.b * f, c.a); }
inline Color operator*(float f, const Color &c) { return c * f; }
inline bool operator==(const Color &x, const Color &y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
inline bool operator!=(const Color &x, const Color &y) { return !(x == y); }

// palette: 256 pointers, each to three bytes red, green, blue. Returns the
// index of the entry closest to col (alpha ignored); ties go to the lowest
// index.
unsigned char match_nearest8(const Color &col, const unsigned char *const *palette);

// "(r, g, b, a)".
std::ostream &operator<<(std::ostream &out, const Color &c);

#endif  // GFX_COLOR_H_
