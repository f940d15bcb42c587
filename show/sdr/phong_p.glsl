// The metaball blob, cel-shaded: the lighting intensity (ambient, diffuse,
// a tight highlight and a rim glow that swells with the pulse "foo") picks
// a flat tone from the ramp on unit 0, which carries the colour itself;
// "tint" scales it (1, 1, 1 leaves the ramp's own colour).
// The blob's scene has no lights of its own: the key light is fixed in eye
// space, above and to the side of the viewer.
#version 110

uniform sampler2D pal;  // the cel ramp: intensity 0 (left) to 1 (right)
uniform float foo;      // the pulse, 0 to 1
uniform vec3 tint;      // the colour asked for over the ramp's own, per channel

varying vec3 eye_pos;
varying vec3 normal;
varying vec2 uv;

const vec3 key_dir = vec3(-0.45, 0.6, -0.66);  // towards the light; eye space looks down +z

void main()
{
	vec3 n = normalize(normal);
	vec3 v = normalize(eye_pos);  // from the eye to the surface
	// The surface is closed; a pixel of its far side shades as if seen.
	if(dot(n, v) > 0.0) n = -n;

	vec3 l = normalize(key_dir);
	float ndl = max(dot(n, l), 0.0);
	vec3 h = normalize(l - v);
	// The highlight to the power 60, the blob's shininess (its material in
	// the part says the same), multiplied out: a software rasterizer's pow
	// costs several times these seven products, on every pixel of a blob
	// that may fill the screen.
	float x = max(dot(n, h), 0.0);
	float x3 = x * x * x;
	float x15 = x3 * x3;
	x15 = x15 * x15 * x3;
	float x30 = x15 * x15;
	float spec = ndl > 0.0 ? x30 * x30 : 0.0;
	float facing = max(dot(n, -v), 0.0);
	float away = 1.0 - facing;
	float rim = away * away * away;

	float s = gl_LightModel.ambient.r + 0.8 * ndl + spec + (0.15 + 0.35 * foo) * rim;
	gl_FragColor = vec4(texture2D(pal, vec2(clamp(s, 0.0, 1.0), 0.5)).rgb * tint, 1.0);
}
