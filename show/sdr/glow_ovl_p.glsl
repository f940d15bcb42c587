// Lays a render target over the frame as light: dark pixels stay
// transparent, bright ones cover what is below, with a soft bloom taken
// from a ring of neighbouring texels. The bloom is soft, so it is worked
// out at half the screen's size: the overlay first draws this shader with
// HALF_SIZE_PASS defined into a viewport of half the size, and then as it
// is over the whole screen, reading that picture back as "half_size".
// Where the target and its surroundings are black, the colour is black and
// alpha zero, so the frame stays as it was (BLACK_LEAVES_FRAME): the
// overlay may keep to the rectangle the target's part drew on.
#version 110

uniform sampler2D tex;

#ifdef HALF_SIZE_PASS

uniform vec2 image_end;  // the centre of the picture's last texel in tex
uniform float screen_step;  // a screen pixel in this pass's pixels: 1/2, or 1/4 at fast quality

// A tap kept on the picture: a render target is larger than the frame it
// holds, and what lies past its top and right edges is no part of it.
vec3 tap(vec2 at)
{
	return texture2D(tex, min(at, image_end)).rgb;
}

// The bloom alone. Each pixel here stands for two by two on the screen (four
// by four at fast quality) and sits on the corner between them, so that
// every tap, filtered, averages what the smaller picture would otherwise
// skip.
void main()
{
	vec2 uv = gl_TexCoord[0].st;
	// Screen pixel steps in texture space: a share of this pass's own.
	vec2 px = screen_step * vec2(length(dFdx(uv)), length(dFdy(uv)));
	// Four texels on a ring four pixels out, on the diagonals. On a
	// software rasterizer each tap costs about as much as the rest of the
	// pass, and four more on the axes change so soft a glow by a fifth of
	// a colour level on average.
	vec2 d = px * 4.0 * 0.7071068;
	vec3 bloom = tap(uv + vec2(d.x, d.y)) + tap(uv + vec2(-d.x, d.y))
		+ tap(uv + vec2(-d.x, -d.y)) + tap(uv + vec2(d.x, -d.y));
	gl_FragColor = vec4(bloom * 0.25, 1.0);
}

#else

uniform sampler2D half_size;  // the bloom at half size
uniform vec2 half_texel;      // half a texel of it: filtering's first texel alone
uniform vec2 frag_to_half;    // scales gl_FragCoord into it
uniform vec2 half_end;        // its last texel's centre; filtering stops there

void main()
{
	vec4 base = texture2D(tex, gl_TexCoord[0].st);
	vec3 bloom = texture2D(half_size, clamp(gl_FragCoord.xy * frag_to_half, half_texel, half_end)).rgb;

	vec3 col = base.rgb + bloom * 0.6;
	float lum = max(col.r, max(col.g, col.b));
	gl_FragColor = vec4(col, clamp(lum * 1.5, 0.0, 1.0) * gl_Color.a);
}

#endif
