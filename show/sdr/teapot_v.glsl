// The greetings' lettering: lit per pixel, so the vertex stage passes the
// eye-space position and normal and the base texture coordinates.
#version 120

varying vec3 eye_pos;
varying vec3 normal;
varying vec2 uv;

void main()
{
	gl_Position = ftransform();
	eye_pos = (gl_ModelViewMatrix * gl_Vertex).xyz;
	normal = gl_NormalMatrix * gl_Normal;
	uv = (gl_TextureMatrix[0] * gl_MultiTexCoord0).xy;
}
