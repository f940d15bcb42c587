// Brushed metal: the base texture lit by light 0, a sharp highlight, and a
// sphere-mapped environment reflection that grows towards grazing angles
// and is tinted by the metal.
#version 120

uniform sampler2D tex_dif;  // the metal
uniform sampler2D tex_env;  // a sphere map of the surroundings

varying vec3 eye_pos;
varying vec3 normal;
varying vec2 uv;

void main()
{
	vec3 n = normalize(normal);
	if(!gl_FrontFacing) n = -n;
	vec3 v = normalize(eye_pos);  // from the eye to the surface

	vec4 lpos = gl_LightSource[0].position;
	vec3 l = normalize(lpos.xyz - eye_pos * lpos.w);
	float ndl = max(dot(n, l), 0.0);
	vec3 h = normalize(l - v);
	float spec = ndl > 0.0 ? pow(max(dot(n, h), 0.0), gl_FrontMaterial.shininess) : 0.0;

	// Sphere-map lookup as OpenGL's texture generation does it; the
	// engine's eye looks down +z, the lookup expects -z.
	vec3 r = reflect(v, n);
	r.z = -r.z;
	float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));
	vec2 env_uv = r.xy / max(m, 1e-4) + 0.5;

	vec3 metal = texture2D(tex_dif, uv).rgb;
	vec3 env = texture2D(tex_env, env_uv).rgb;

	vec3 diffuse = gl_FrontMaterial.diffuse.rgb * gl_LightSource[0].diffuse.rgb * ndl
		+ gl_FrontMaterial.ambient.rgb * gl_LightModel.ambient.rgb;
	float facing = max(dot(n, -v), 0.0);
	float fresnel = 0.45 + 0.55 * pow(1.0 - facing, 3.0);

	vec3 col = metal * (0.15 + 0.85 * diffuse);
	col = mix(col, env * (0.55 + 0.6 * metal), fresnel);
	col += spec * gl_FrontMaterial.specular.rgb * gl_LightSource[0].specular.rgb;
	gl_FragColor = vec4(col, 1.0);
}
