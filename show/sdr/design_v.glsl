// Shared by the credits' line-art designs and the blur laid over them: the
// designs read their raw stroke coordinates, the blur reads the
// coordinates through texture matrix 0, which maps a render target's
// screen image onto the screen.
#version 120

varying vec2 stroke_uv;  // u along a stroke, 0 to 1; v across it
varying vec2 screen_uv;

void main()
{
	gl_Position = ftransform();
	gl_FrontColor = gl_Color;
	stroke_uv = gl_MultiTexCoord0.xy;
	screen_uv = (gl_TextureMatrix[0] * gl_MultiTexCoord0).xy;
}
