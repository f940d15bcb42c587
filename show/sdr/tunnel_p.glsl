// The tunnel's squares: the frame texture tinted and faded with depth, with
// a glint that circles round the frame. Drawn with additive blending
// weighted by alpha, so only alpha needs the fade.
#version 120

uniform sampler2D tex;  // the frame, on unit 0
uniform float t;

varying vec2 uv;
varying float fade;
varying vec3 tint;

void main()
{
	vec4 texel = texture2D(tex, uv);

	vec2 c = uv - 0.5;
	float angle = atan(c.y, c.x);
	float glint = pow(0.5 + 0.5 * sin(2.0 * angle - 3.0 * t), 12.0);

	vec3 col = texel.rgb * tint + glint * vec3(0.6, 0.8, 1.0) * texel.a;
	float alpha = texel.a * fade * gl_FrontMaterial.diffuse.a;
	gl_FragColor = vec4(col, alpha);
}
