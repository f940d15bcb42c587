/*
 * Numeric checks that init_graphics runs around SDL's mode setting. channel_bits_for_bpp turns the
 * requested depth into channel sizes, fallback_depth_bits picks the depth buffer for the single
 * retry, and check_video_mode compares the sizes SDL reports with the request through the three
 * match functions.
 */
#include "fxwt/video_mode.h"

#include <stdlib.h>

#include "quelmar/gfx_context.h"

namespace fxwt {

bool channel_bits_for_bpp(int bpp, ChannelBits *bits)
{
	switch(bpp) {
	case 16:
		*bits = ChannelBits{5, 6, 5};
		return true;
	case 32:
		*bits = ChannelBits{8, 8, 8};
		return true;
	default:
		return false;
	}
}

// Example: requested 8-8-8 and obtained 5-6-5 fails, since the differences 3, 2 and 3 are all
// above 1; obtained 7-6-5 passes on red alone.
bool color_bits_match(const ChannelBits &requested, const ChannelBits &obtained)
{
	// Near enough when any one channel is within one bit.
	return abs(obtained.r - requested.r) <= 1 ||
		abs(obtained.g - requested.g) <= 1 ||
		abs(obtained.b - requested.b) <= 1;
}

bool depth_bits_match(int requested, int obtained)
{
	if(obtained == requested) return true;
	// So 32 requested and 24 obtained passes, while 16 requested and 24 obtained fails.
	return (requested == 32 && obtained == 24) || (requested == 24 && obtained == 32);
}

bool stencil_bits_match(int requested, int obtained)
{
	return obtained == requested;
}

int fallback_depth_bits(int requested)
{
	return requested == 32 ? 24 : requested;
}

VideoModeCheck check_video_mode(uint16_t dont_care_flags,
		const ChannelBits &req_color, int req_depth, int req_stencil,
		const ChannelBits &got_color, int got_depth, int got_stencil)
{
	if(!(dont_care_flags & DONT_CARE_BPP) && !color_bits_match(req_color, got_color)) {
		return VMODE_BAD_COLOR;
	}
	if(!(dont_care_flags & DONT_CARE_DEPTH) && !depth_bits_match(req_depth, got_depth)) {
		return VMODE_BAD_DEPTH;
	}
	if(!(dont_care_flags & DONT_CARE_STENCIL) && !stencil_bits_match(req_stencil, got_stencil)) {
		return VMODE_BAD_STENCIL;
	}
	return VMODE_OK;
}

}  // namespace fxwt
