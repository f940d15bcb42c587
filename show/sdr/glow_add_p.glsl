// The credits' designs with their glow, in one full-screen pass: the sharp
// picture texel for pixel, plus the half-size blur scaled up by bilinear
// filtering.
#version 120

uniform sampler2D sharp;
uniform sampler2D glow;
uniform vec2 sharp_scale;  // uv to the screen picture inside sharp
uniform vec2 glow_scale;   // uv to the blurred picture inside glow
uniform vec2 glow_lo;      // keeps the filter inside the blurred picture
uniform vec2 glow_hi;

// The overlay's own texture coordinates, (0, 0) at the lower-left corner of
// the screen and (1, 1) at the upper right.
varying vec2 stroke_uv;

void main()
{
	vec3 col = texture2D(sharp, stroke_uv * sharp_scale).rgb
		+ texture2D(glow, clamp(stroke_uv * glow_scale, glow_lo, glow_hi)).rgb;
	gl_FragColor = vec4(col, 1.0);
}
