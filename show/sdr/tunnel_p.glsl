// The tunnel's squares: the frame texture tinted and faded with depth, with
// a glint that circles round the frame. Drawn with additive blending
// weighted by alpha, so only alpha needs the fade.
#version 120

uniform sampler2D tex;  // the frame, on unit 0

varying vec2 uv;
varying vec2 turn;  // cos and sin of 3 t
varying float fade;
varying vec3 tint;

void main()
{
	vec4 texel = texture2D(tex, uv);

	// sin(2 angle - 3 t) without the angle: the double-angle forms of the
	// centred coordinates give sin and cos of 2 angle, and the square's
	// own sin and cos of 3 t come from the vertex shader. Every fragment
	// of forty layers runs this, so no atan, sin or pow here.
	vec2 c = uv - 0.5;
	float r2 = max(dot(c, c), 1e-12);
	float sin2a = 2.0 * c.x * c.y / r2;
	float cos2a = (c.x * c.x - c.y * c.y) / r2;
	float g = 0.5 + 0.5 * (sin2a * turn.x - cos2a * turn.y);
	float g2 = g * g;
	float g4 = g2 * g2;
	float glint = g4 * g4 * g4;  // g to the 12th

	vec3 col = texel.rgb * tint + glint * vec3(0.6, 0.8, 1.0) * texel.a;
	float alpha = texel.a * fade * gl_FrontMaterial.diffuse.a;
	gl_FragColor = vec4(col, alpha);
}
