// One pass of a Gaussian blur of the render target on unit 0, for the glow
// over the credits' designs: along x, then along y over the first pass's
// result, which together make the two-dimensional blur at a fraction of
// the taps. The screen-space derivatives of the coordinates give the size
// of a pixel in the texture, so the blur keeps its width on screen
// whatever the window and target sizes.
#version 120

uniform sampler2D tex;
uniform vec2 axis;   // (1, 0) for the pass along x, (0, 1) along y
uniform float gain;  // brightness of the result

varying vec2 screen_uv;

// Gaussian weights of taps 0 to 5 from the centre, sigma 2.2 taps:
// exp(-i * i / (2 * 2.2 * 2.2)), worked out here rather than per fragment.
const float weight[6] = float[6](1.0, 0.9018512, 0.6615147, 0.3946515, 0.1914952, 0.0755739);

void main()
{
	vec2 pixel = vec2(abs(dFdx(screen_uv).x), abs(dFdy(screen_uv).y));
	// The screen image fills [0, m) of the target, m from the texture
	// matrix; taps beyond it would read what was never copied.
	vec2 image_end = vec2(gl_TextureMatrix[0][0][0], gl_TextureMatrix[0][1][1]) - 0.5 * pixel;
	vec2 image_start = 0.5 * pixel;
	float height = gl_TextureMatrix[0][1][1] / max(pixel.y, 1e-6);

	// Taps two pixels apart, each between two texels, so that bilinear
	// filtering averages every texel along the pass once; on tall screens
	// the taps spread a little to keep the glow's size.
	vec2 stride = pixel * max(2.0, height / 300.0) * axis;
	vec2 centre = screen_uv + 0.5 * pixel * axis;
	vec3 sum = texture2D(tex, clamp(centre, image_start, image_end)).rgb;
	float total = 1.0;
	for(int i = 1; i <= 5; i++) {
		float w = weight[i];
		vec2 off = float(i) * stride;
		sum += (texture2D(tex, clamp(centre + off, image_start, image_end)).rgb
			+ texture2D(tex, clamp(centre - off, image_start, image_end)).rgb) * w;
		total += 2.0 * w;
	}
	gl_FragColor = vec4(sum / total * gain, 1.0);
}
