// Lays a render target over the frame as light: dark pixels stay
// transparent, bright ones cover what is below, with a soft bloom taken
// from a ring of neighbouring texels.
#version 110

uniform sampler2D tex;

void main()
{
	vec2 uv = gl_TexCoord[0].st;
	vec4 base = texture2D(tex, uv);

	// Pixel steps in texture space, from the screen-space derivatives.
	vec2 px = vec2(length(dFdx(uv)), length(dFdy(uv)));
	vec3 bloom = vec3(0.0);
	for(int i = 0; i < 8; i++) {
		float a = float(i) * 0.7853982;
		vec2 off = vec2(cos(a), sin(a)) * px * 4.0;
		bloom += texture2D(tex, uv + off).rgb;
	}
	bloom *= 0.125;

	vec3 col = base.rgb + bloom * 0.6;
	float lum = max(col.r, max(col.g, col.b));
	gl_FragColor = vec4(col, clamp(lum * 1.5, 0.0, 1.0) * gl_Color.a);
}
