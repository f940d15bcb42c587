/*
 * Looks up the fade track once and, each frame, blends a black full-screen quad over the picture,
 * its alpha being the track's value clamped to 1.
 */
#include "dsys/show_fade.h"

#include "math/vector.h"
#include "quelmar/draw.h"
#include "quelmar/render_state.h"
#include "sync/sync_tracks.h"

namespace dsys {

const char *const show_fade_track = "show:fade";

namespace {

SyncTrack *fade_track()
{
	static SyncTrack *track = sync_track(show_fade_track);
	return track;
}

}  // namespace

void register_show_fade()
{
	fade_track();
}

void apply_show_fade(unsigned long t)
{
	SyncTrack *track = fade_track();
	if(!track->is_set()) return;
	float amount = track->value(sync_row_at((double)t));
	if(!(amount > 0.0f)) return;
	if(amount > 1.0f) amount = 1.0f;

	set_alpha_blending(true);
	set_blend_func(BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA);
	// Afterwards lighting is left on and blending off, whatever they were before.
	set_lighting(false);
	draw_scr_quad(Vector2(0, 0), Vector2(1, 1), Color(0.0f, 0.0f, 0.0f, amount), true);
	set_lighting(true);
	set_alpha_blending(false);
}

}  // namespace dsys
