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
	// Eight texels on a ring four pixels out, every eighth of a turn; the
	// directions written out so that no fragment works out a sine.
	vec2 r = px * 4.0;
	vec2 d = r * 0.7071068;
	vec3 bloom = texture2D(tex, uv + vec2(r.x, 0.0)).rgb
		+ texture2D(tex, uv + vec2(d.x, d.y)).rgb
		+ texture2D(tex, uv + vec2(0.0, r.y)).rgb
		+ texture2D(tex, uv + vec2(-d.x, d.y)).rgb
		+ texture2D(tex, uv + vec2(-r.x, 0.0)).rgb
		+ texture2D(tex, uv + vec2(-d.x, -d.y)).rgb
		+ texture2D(tex, uv + vec2(0.0, -r.y)).rgb
		+ texture2D(tex, uv + vec2(d.x, -d.y)).rgb;
	bloom *= 0.125;

	vec3 col = base.rgb + bloom * 0.6;
	float lum = max(col.r, max(col.g, col.b));
	gl_FragColor = vec4(col, clamp(lum * 1.5, 0.0, 1.0) * gl_Color.a);
}
