// Shared by the credits' line-art designs and the glow passes laid over
// them: the designs read their stroke coordinates, the glow passes read the
// same raw coordinates as the position on the screen, (0, 0) at the
// lower-left corner and (1, 1) at the upper right.
#version 120

varying vec2 stroke_uv;  // u along a stroke, 0 to 1; v across it

void main()
{
	gl_Position = ftransform();
	gl_FrontColor = gl_Color;
	stroke_uv = gl_MultiTexCoord0.xy;
}
