// The credits on the drum. The text rolls round the drum one block at a
// time: each block rests in front of the viewer, then the drum turns on to
// the next, and it stops on the last. Drawn additively: the letters, their
// blurred glow pulsing with glow_param, and a sheen that sweeps along the
// lines now and then; everything fades towards the rims.
#version 120

uniform sampler2D text;       // the credits, transposed: lines along t
uniform sampler2D text_blur;  // their glow
uniform float glow_param;     // 0 to 1, the pulse of the glow
uniform float t;              // time

varying vec2 uv;
varying float facing;

const float blocks = 6.0;      // credit blocks, evenly spaced round the drum
const float period = 8.0;      // time from one block to the next
const float hold = 0.55;       // share of the period a block rests
const float axis_scale = 1.12;

// How far the text has turned, in turns of the drum: block 0 in front at
// first, rolling on to block 5 and resting there.
float roll(float time)
{
	float phase = max(time, 0.0) / period;
	float k = floor(phase);
	float ease = smoothstep(hold, 1.0, phase - k);
	if(k >= blocks - 1.0) {
		k = blocks - 1.0;
		ease = 0.0;
	}
	// Block b's centre lies at s = 0.5 + (b + 0.5) / blocks, the front of
	// the drum at 0.5 and the image runs against the drum's s: block b is
	// in front at a turn of (b + 0.5) / blocks, one turn being 1.
	return (k + ease + 0.5) / blocks;
}

void main()
{
	// The image runs round the drum against s and along it against t; the
	// text is shrunk a little along the axis, so that it stays clear of
	// the drum's far end at the edge of the view.
	float along = (uv.y - 0.5) * axis_scale + 0.5;
	if(along < 0.0 || along > 1.0) discard;
	vec2 tc = vec2(roll(t) - uv.x, 1.0 - along);
	vec3 sharp = texture2D(text, tc).rgb;
	vec3 glow = texture2D(text_blur, tc).rgb;

	// A band of light running along the lines every few seconds.
	float sweep_pos = fract(t * 0.11) * 2.4 - 0.7;
	float sweep = exp(-pow((uv.y - sweep_pos) * 7.0, 2.0));

	vec3 col = sharp * (0.85 + 0.35 * glow_param + 0.8 * sweep)
		+ glow * (0.18 + 0.6 * glow_param);

	float rim = smoothstep(0.12, 0.55, facing);
	gl_FragColor = vec4(col * rim, 1.0);
}
