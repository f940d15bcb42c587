// The credits drum: passes the texture coordinates (around the drum in s,
// along its axis in t) and how squarely the surface faces the viewer, which
// fades the text out towards the drum's rims.
#version 120

varying vec2 uv;
varying float facing;

void main()
{
	gl_Position = ftransform();
	uv = gl_MultiTexCoord0.xy;
	vec3 eye_pos = (gl_ModelViewMatrix * gl_Vertex).xyz;
	vec3 n = normalize(gl_NormalMatrix * gl_Normal);
	facing = dot(n, -normalize(eye_pos));
}
