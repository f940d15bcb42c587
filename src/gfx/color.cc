/*
 * Packs Color into 32-, 16- and 15-bit pixel words, finds the nearest palette entry and prints
 * colours. With channels in [0, 1], as the constructors leave them, each shifted field stays
 * inside its bits.
 */
#include "gfx/color.h"

#include <math.h>

#include "math/constants.h"

uint32_t Color::get_packed32() const
{
	// Example: r = 1, g = 0.5, b = 0, a = 1 gives 0xFF, 0x7F, 0x00 and 0xFF, so 0xFFFF7F00;
	// 0.5·255 = 127.5 truncates to 127.
	return ((uint32_t)(a * 255.0f) << 24) | ((uint32_t)(r * 255.0f) << 16) |
		((uint32_t)(g * 255.0f) << 8) | (uint32_t)(b * 255.0f);
}

uint16_t Color::get_packed16() const
{
	return (uint16_t)(((unsigned)(r * 31.0f) << 11) | ((unsigned)(g * 63.0f) << 5) |
			(unsigned)(b * 31.0f));
}

uint16_t Color::get_packed15() const
{
	return (uint16_t)(((unsigned)(r * 31.0f) << 10) | ((unsigned)(g * 31.0f) << 5) |
			(unsigned)(b * 31.0f));
}

unsigned char Color::get_nearest8(const unsigned char *const *palette) const
{
	return match_nearest8(*this, palette);
}

unsigned char match_nearest8(const Color &col, const unsigned char *const *palette)
{
	// Each channel scores cos(|diff|·π/2): 1 for a perfect match, falling
	// smoothly to 0 at the opposite end of the range.
	const float inv255 = 1.0f / 255.0f;
	float best = -1.0f;
	int best_idx = 0;
	for(int i = 0; i < 256; i++) {
		float pr = palette[i][0] * inv255;
		float pg = palette[i][1] * inv255;
		float pb = palette[i][2] * inv255;
		float score = cosf(fabsf(col.r - pr) * half_pi) + cosf(fabsf(col.g - pg) * half_pi) +
			cosf(fabsf(col.b - pb) * half_pi);
		// Strict comparison: a later equal score never replaces an earlier one.
		if(score > best) {
			best = score;
			best_idx = i;
		}
	}
	return (unsigned char)best_idx;
}

std::ostream &operator<<(std::ostream &out, const Color &c)
{
	return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
