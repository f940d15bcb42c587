// The rules that decide whether the video mode SDL gave us is close enough
// to the one requested. Plain functions of numbers, apart from SDL, so they
// can be checked without a display.
#ifndef FXWT_VIDEO_MODE_H_
#define FXWT_VIDEO_MODE_H_

#include <stdint.h>

namespace fxwt {

struct ChannelBits {
	int r, g, b;
};

// Red, green and blue sizes for a colour depth: 16 gives 5-6-5, 32 gives
// 8-8-8. Returns false for any other depth.
bool channel_bits_for_bpp(int bpp, ChannelBits *bits);

// The colour check: fails only when every channel is off by 2 or more.
bool color_bits_match(const ChannelBits &requested, const ChannelBits &obtained);

// The depth check: an exact match, or 24 and 32 taken for one another.
bool depth_bits_match(int requested, int obtained);

// The stencil check: an exact match only.
bool stencil_bits_match(int requested, int obtained);

// Depth size for the second attempt after a refused mode: 24 for a request
// of 32, any other request unchanged.
int fallback_depth_bits(int requested);

enum VideoModeCheck {
	VMODE_OK,
	VMODE_BAD_COLOR,
	VMODE_BAD_DEPTH,
	VMODE_BAD_STENCIL
};

// Runs the colour, depth and stencil checks in that order, each skipped
// when its don't-care bit (DONT_CARE_*) is set; returns the first failure.
VideoModeCheck check_video_mode(uint16_t dont_care_flags,
		const ChannelBits &req_color, int req_depth, int req_stencil,
		const ChannelBits &got_color, int got_depth, int got_stencil);

}  // namespace fxwt

#endif  // FXWT_VIDEO_MODE_H_
