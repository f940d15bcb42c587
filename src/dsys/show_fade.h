// The show's own fade to black, driven by the sync track "show:fade": 0
// leaves the frame alone, 1 covers the whole of it with black, values
// between darken it. It is drawn after the script's effects, so it fades
// them too.
#ifndef DSYS_SHOW_FADE_H_
#define DSYS_SHOW_FADE_H_

namespace dsys {

extern const char *const show_fade_track;  // "show:fade"

// Asks for the track, so that it is the first one an editor sees.
void register_show_fade();
// Darkens the frame for show time t; nothing while the track is not set
// or at 0 or below.
void apply_show_fade(unsigned long t);

}  // namespace dsys

#endif  // DSYS_SHOW_FADE_H_
