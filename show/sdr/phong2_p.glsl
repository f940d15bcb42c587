// The paved platform tops: the base texture lit per pixel by the scene's
// three lights (the sun, the fire and a cool fill), with a soft sheen where
// the light glances off the slabs.
#version 110

uniform sampler2D tex;  // the paving, on unit 0

varying vec3 eye_pos;
varying vec3 normal;
varying vec2 uv;

const int light_count = 3;

void main()
{
	vec3 n = normalize(normal);
	vec3 v = normalize(eye_pos);  // from the eye to the surface
	// Lit from the side the viewer sees, whatever the winding.
	if(dot(n, v) > 0.0) n = -n;

	vec3 diffuse = gl_FrontMaterial.emission.rgb
		+ gl_FrontMaterial.ambient.rgb * gl_LightModel.ambient.rgb;
	vec3 specular = vec3(0.0);
	for(int i = 0; i < light_count; i++) {
		vec4 lpos = gl_LightSource[i].position;
		vec3 ldir = lpos.xyz - eye_pos * lpos.w;
		float dist = length(ldir);
		vec3 l = ldir / max(dist, 1e-4);
		float att = 1.0 / max(gl_LightSource[i].constantAttenuation
			+ gl_LightSource[i].linearAttenuation * dist
			+ gl_LightSource[i].quadraticAttenuation * dist * dist, 1e-4);

		float ndl = max(dot(n, l), 0.0);
		diffuse += att * (gl_LightSource[i].ambient.rgb * gl_FrontMaterial.ambient.rgb
			+ ndl * gl_LightSource[i].diffuse.rgb * gl_FrontMaterial.diffuse.rgb);
		if(ndl > 0.0) {
			vec3 h = normalize(l - v);
			float spec = pow(max(dot(n, h), 0.0), max(gl_FrontMaterial.shininess, 1.0));
			specular += att * spec * gl_LightSource[i].specular.rgb;
		}
	}

	vec3 paving = texture2D(tex, uv).rgb;
	// Polished stone: the highlight takes on a little of the stone's hue.
	vec3 col = paving * diffuse + specular * gl_FrontMaterial.specular.rgb * mix(vec3(1.0), paving, 0.4);
	gl_FragColor = vec4(col, gl_FrontMaterial.diffuse.a);
}
