// pulse: a ring of light that swells with the bass on every beat, spins
// by the track pulse:spin, and leaves trails that fade and turn.
// Fed the music's spectrum (iChannel0, given by default), the beat
// (vBeat) and its own last frame (iChannel1, below).
//
// iChannel1: previous
uniform float spin; // 0.6

void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
	vec2 uv = (2.0 * fragCoord - iResolution.xy) / iResolution.y;

	// Row 1 of the spectrum is smoothed over time; the first bins are the
	// bass, the ones near 100 the hats.
	float bass = texture(iChannel0, vec2(3.5 / 512.0, 0.75)).x;
	float hats = texture(iChannel0, vec2(100.5 / 512.0, 0.75)).x;
	// 1 on every beat, falling to 0 before the next.
	float kick = pow(1.0 - fract(vBeat), 3.0);

	float a = atan(uv.y, uv.x) + iTime * spin;
	float r = length(uv);
	float radius = 0.35 + 0.25 * bass + 0.1 * kick;
	float wave = 0.03 * sin(a * 6.0 + iTime * 2.0) * (0.5 + hats);
	float ring = smoothstep(0.05, 0.0, abs(r - radius - wave));
	vec3 hue = 0.5 + 0.5 * cos(vec3(0.0, 2.1, 4.2) + a + vBar);

	// The last frame, a little turned and drawn in, fading.
	float turn = 0.02 * spin;
	mat2 rot = mat2(cos(turn), -sin(turn), sin(turn), cos(turn));
	vec2 back = rot * uv * 0.985;
	vec2 at = (back * iResolution.y + iResolution.xy) * 0.5 / iResolution.xy;
	vec3 trail = texture(iChannel1, at).rgb * 0.92;
	if(iFrame == 0) trail = vec3(0.0);

	fragColor = vec4(trail + ring * hue * (0.6 + kick), 1.0);
}
