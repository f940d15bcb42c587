// The show's image families. Each writes its files into `dir` (which ends in
// a slash) and returns false, after a message naming the file, on failure.
#ifndef GEN_IMAGES_IMAGES_H_
#define GEN_IMAGES_IMAGES_H_

#include <string>

// "loading.jpg", the title card shown while the show loads.
bool make_title_image(const std::string &dir, const std::string &font_dir);
// "cont_cel_pal.png", the blob's cel-shading ramp.
bool make_cel_palette(const std::string &dir);
// "px.jpg" ... "nz.jpg", the six faces of the sky box.
bool make_sky_faces(const std::string &dir);
// "pulse.png" and "pulse2.png", the glowing curve strokes.
bool make_stroke_images(const std::string &dir);
// "04.png", the tunnel's square frame.
bool make_tunnel_image(const std::string &dir);
// "metal.jpg" and "refmap2.png", the cylinder's surface and reflection.
bool make_metal_images(const std::string &dir);
// "credits.png" and "credits_blur.png", the credits drum and its glow.
bool make_credits_images(const std::string &dir, const std::string &font_dir);

// "intro_bg.png" and "dcurve_bg.png", the backdrops over the logo and the
// design strands.
bool make_backdrops(const std::string &dir);

#endif  // GEN_IMAGES_IMAGES_H_
