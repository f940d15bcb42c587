// Polished gold: the brushed base texture lit by the scene's two lights, a
// tight highlight from each, and a reflection of a warm sky that grows
// towards grazing angles, so the letters' bevels and edges catch the light
// as they turn past the viewer.
#version 120

uniform sampler2D tex;  // the brushed metal, on unit 0

varying vec3 eye_pos;
varying vec3 normal;
varying vec2 uv;

// A made-up surrounding to reflect: a bright warm horizon, a deep blue sky
// above and dark ground below.
vec3 surroundings(vec3 r)
{
	vec3 zenith = vec3(0.18, 0.26, 0.52);
	vec3 horizon = vec3(1.0, 0.86, 0.62);
	vec3 ground = vec3(0.09, 0.06, 0.04);
	float h = r.y;
	if(h > 0.0) return mix(horizon, zenith, pow(h, 0.45));
	return mix(horizon, ground, pow(-h, 0.3));
}

void main()
{
	vec3 n = normalize(normal);
	if(!gl_FrontFacing) n = -n;
	vec3 v = normalize(eye_pos);  // from the eye to the surface

	// The brushed texture is gold already; the material deepens it.
	vec3 base = texture2D(tex, uv).rgb * mix(vec3(1.0), gl_FrontMaterial.diffuse.rgb, 0.35);

	vec3 diffuse = gl_LightModel.ambient.rgb * gl_FrontMaterial.ambient.rgb;
	vec3 spec = vec3(0.0);
	for(int i = 0; i < 2; i++) {
		vec4 lpos = gl_LightSource[i].position;
		vec3 l = normalize(lpos.xyz - eye_pos * lpos.w);
		float ndl = max(dot(n, l), 0.0);
		diffuse += gl_LightSource[i].diffuse.rgb * ndl;
		vec3 h = normalize(l - v);
		float s = ndl > 0.0 ? pow(max(dot(n, h), 0.0), 64.0) : 0.0;
		spec += gl_LightSource[i].specular.rgb * s;
	}

	// Metal shows mostly what it reflects, tinted by its own colour; the
	// tint fades towards grazing angles, where the reflection brightens.
	vec3 r = reflect(v, n);
	float facing = max(dot(n, -v), 0.0);
	float fresnel = pow(1.0 - facing, 3.0);
	vec3 env = surroundings(r) * mix(base * 1.5, vec3(1.0), 0.25 * fresnel);

	vec3 col = base * (0.15 + 0.55 * diffuse) + env * (0.55 + 0.45 * fresnel);
	// The highlights are gold too, white only at their hearts.
	col += spec * mix(base * 1.2, vec3(1.0), spec * 0.5) * 0.8;
	gl_FragColor = vec4(col, 1.0);
}
