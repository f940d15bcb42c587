// A design drawn progressively: every stroke is drawn up to the share
// compl of its length, with a hot pen point at the growing end that cools
// off once the stroke is complete. The material's diffuse colour gives the
// hue and its alpha the fade; drawn additively, so the colour is
// premultiplied.
#version 120

uniform float compl;

varying vec2 stroke_uv;

void main()
{
	float u = stroke_uv.x;
	if(u > compl) discard;

	vec4 dif = gl_FrontMaterial.diffuse;
	float alpha = clamp(dif.a, 0.0, 1.0);

	// Brighter along the middle of the ribbon.
	float across = 1.0 - abs(stroke_uv.y * 2.0 - 1.0);
	float core = 0.6 + 0.4 * smoothstep(0.0, 0.7, across);

	float pen = exp(-(compl - u) * 30.0);
	vec3 col = dif.rgb * core + vec3(1.0, 0.95, 0.85) * pen;
	gl_FragColor = vec4(col * alpha, alpha);
}
