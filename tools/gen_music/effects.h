// Time-based effects and the sidechain envelope.
#ifndef GEN_MUSIC_EFFECTS_H_
#define GEN_MUSIC_EFFECTS_H_

#include <stddef.h>

#include <vector>

#include "audio.h"

// A ping-pong echo: the mono input repeats every `delay_frames`, alternating
// left and right, each repeat `feedback` softer and darker. Adds to `out`.
void ping_pong_delay(const std::vector<float> &in, StereoBuffer &out, size_t delay_frames,
		float feedback, float damp_hz);

// A stereo reverb from an eight-line feedback delay network; `decay_s` is
// the time to fall by 60 dB, `damp_hz` where the highs start to die faster.
// Adds the wet signal only to `out`.
void reverb(const StereoBuffer &in, StereoBuffer &out, float decay_s, float damp_hz, float predelay_s);

// The sidechain shape: 1 at each kick (reached 4 ms early), easing back to
// 0 over `release_s`.
// A bus ducked by depth d is multiplied by 1 - d * envelope.
std::vector<float> duck_envelope(const std::vector<size_t> &kick_frames, size_t frames, float release_s);

#endif  // GEN_MUSIC_EFFECTS_H_
