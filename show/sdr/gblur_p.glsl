// One pass of the separable Gaussian blur behind the credits' glow, drawn
// into a viewport of a quarter of the screen's size each way: the glow is
// soft, so a sixteenth of the pixels carry it. Each tap sits between
// texels, so that bilinear filtering averages what the smaller picture
// skips; the first pass, compiled with FROM_SHARP, reads the sharp picture
// and takes every tap on two rows, so that a pixel of the pass averages all
// four rows of the screen it stands for.
#version 120

uniform sampler2D tex;
uniform vec2 scale;     // uv to the picture inside tex
uniform vec2 stride;    // texture-space step between taps, along the pass
uniform vec2 image_lo;  // taps stay inside the picture that was copied
uniform vec2 image_hi;
uniform float gain;     // brightness of the result
#ifdef FROM_SHARP
uniform vec2 across;    // from the middle of a pass pixel to its two rows
#endif

// The overlay's own texture coordinates, (0, 0) at the lower-left corner of
// the viewport and (1, 1) at the upper right.
varying vec2 stroke_uv;

// Gaussian weights of taps 0 to 5 from the centre, sigma 2.2 taps:
// exp(-i * i / (2 * 2.2 * 2.2)), divided by their sum over taps -5 to 5.
const float weight[6] = float[6](0.1834804, 0.1654720, 0.1213750, 0.0724108,
	0.0351356, 0.0138663);

vec3 tap(vec2 at)
{
#ifdef FROM_SHARP
	return 0.5 * (texture2D(tex, clamp(at + across, image_lo, image_hi)).rgb
		+ texture2D(tex, clamp(at - across, image_lo, image_hi)).rgb);
#else
	return texture2D(tex, clamp(at, image_lo, image_hi)).rgb;
#endif
}

void main()
{
	vec2 centre = stroke_uv * scale;
	vec3 sum = tap(centre) * weight[0];
	for(int i = 1; i <= 5; i++) {
		vec2 off = float(i) * stride;
		sum += (tap(centre + off) + tap(centre - off)) * weight[i];
	}
	gl_FragColor = vec4(sum * gain, 1.0);
}
