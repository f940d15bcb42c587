#include "mix.h"

#include "effects.h"
#include "filter.h"
#include "score.h"

namespace {

struct Level {
	float dry;     // into the master
	float duck;    // sidechain depth, 0 to 1
	float delay;   // send to the echo
	float reverb;  // send to the reverb
};

// Set by measuring each bus's loudness in the drops: the kick loudest, bass
// and lead 3 LU under it, the pad, claps and hats and arpeggio further back.
const Level kick_bus = {1.0f, 0.0f, 0.0f, 0.0f};
const Level drums_bus = {1.8f, 0.0f, 0.0f, 0.1f};
const Level bass_bus = {1.6f, 0.55f, 0.0f, 0.0f};
const Level pad_bus = {0.37f, 0.7f, 0.0f, 0.45f};
const Level lead_bus = {0.5f, 0.25f, 0.3f, 0.25f};
const Level arp_bus = {0.43f, 0.45f, 0.4f, 0.2f};
const Level keys_bus = {0.53f, 0.0f, 0.3f, 0.5f};
const Level fx_bus = {0.6f, 0.0f, 0.0f, 0.3f};

const float delay_return = 0.45f;
const float reverb_return = 0.5f;

void free_bus(StereoBuffer &b)
{
	std::vector<float>().swap(b.l);
	std::vector<float>().swap(b.r);
}

// Adds one bus to the master and the sends, ducked by the kick envelope.
void mix_bus(StereoBuffer &bus, const Level &lv, const std::vector<float> &duck,
		StereoBuffer &master, std::vector<float> &delay_send, StereoBuffer &reverb_send)
{
	for(size_t i = 0; i < master.frames(); i++) {
		float g = 1.0f - lv.duck * duck[i];
		float l = bus.l[i] * g, r = bus.r[i] * g;
		master.l[i] += l * lv.dry;
		master.r[i] += r * lv.dry;
		delay_send[i] += (l + r) * 0.5f * lv.delay;
		reverb_send.l[i] += l * lv.reverb;
		reverb_send.r[i] += r * lv.reverb;
	}
	free_bus(bus);
}

}  // namespace

StereoBuffer mix_song(Buses &b)
{
	size_t frames = b.kick.frames();
	StereoBuffer master(frames), reverb_send(frames);
	std::vector<float> delay_send(frames, 0.0f);
	std::vector<float> duck = duck_envelope(b.kick_frames, frames, 0.24f);

	mix_bus(b.kick, kick_bus, duck, master, delay_send, reverb_send);
	mix_bus(b.drums, drums_bus, duck, master, delay_send, reverb_send);
	mix_bus(b.bass, bass_bus, duck, master, delay_send, reverb_send);
	mix_bus(b.pad, pad_bus, duck, master, delay_send, reverb_send);
	mix_bus(b.lead, lead_bus, duck, master, delay_send, reverb_send);
	mix_bus(b.arp, arp_bus, duck, master, delay_send, reverb_send);
	mix_bus(b.keys, keys_bus, duck, master, delay_send, reverb_send);
	mix_bus(b.fx, fx_bus, duck, master, delay_send, reverb_send);

	// A dotted-eighth echo, the classic rhythm against a four-to-the-floor.
	StereoBuffer echoes(frames);
	ping_pong_delay(delay_send, echoes, step_frames() * 3, 0.42f, 3500.0f);
	for(size_t i = 0; i < frames; i++) {
		master.l[i] += echoes.l[i] * delay_return;
		master.r[i] += echoes.r[i] * delay_return;
		// A little of the echo goes into the room as well.
		reverb_send.l[i] += echoes.l[i] * 0.2f;
		reverb_send.r[i] += echoes.r[i] * 0.2f;
	}

	// Keep the lows out of the room: reverberant bass only muddies the kick.
	OnePole low_cut_l, low_cut_r;
	low_cut_l.set(250.0);
	low_cut_r.set(250.0);
	for(size_t i = 0; i < frames; i++) {
		reverb_send.l[i] = low_cut_l.high(reverb_send.l[i]);
		reverb_send.r[i] = low_cut_r.high(reverb_send.r[i]);
	}
	StereoBuffer room(frames);
	reverb(reverb_send, room, 2.6f, 5000.0f, 0.02f);

	OnePole dc_l, dc_r;
	dc_l.set(12.0);
	dc_r.set(12.0);
	// The reverb still rings when the file ends; fade it out over the last
	// second rather than cut it.
	size_t fade = sample_rate;
	for(size_t i = 0; i < frames; i++) {
		float g = i + fade < frames ? 1.0f : (float)(frames - i - 1) / fade;
		master.l[i] = dc_l.high(master.l[i] + room.l[i] * reverb_return) * g;
		master.r[i] = dc_r.high(master.r[i] + room.r[i] * reverb_return) * g;
	}
	return master;
}
