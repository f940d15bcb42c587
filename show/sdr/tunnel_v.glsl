// The tunnel's squares. Each square is drawn at its own depth and gets its
// own t (its depth in hundreds of units plus twice the time), so the
// colour travels down the tunnel as the squares fly towards the viewer.
#version 120

uniform float farthest;  // depth at which a square has faded out completely
uniform float t;

varying vec2 uv;
varying vec2 turn;  // cos and sin of 3 t, where the glint stands
varying float fade;
varying vec3 tint;

void main()
{
	gl_Position = ftransform();
	uv = (gl_TextureMatrix[0] * gl_MultiTexCoord0).xy;
	turn = vec2(cos(3.0 * t), sin(3.0 * t));

	// The engine's eye space looks down +z: eye z is the distance ahead.
	float depth = (gl_ModelViewMatrix * gl_Vertex).z;
	float d = clamp(depth / farthest, 0.0, 1.0);
	// Faded smoothly to nothing at the far end, full strength up close.
	fade = 1.0 - d * d * (3.0 - 2.0 * d);

	// A slow cycle from ice blue through violet to cyan, phase-shifted by
	// depth, and a brighter band that runs down the tunnel.
	vec3 phase = vec3(0.0, 0.33, 0.67) + 0.06 * t;
	vec3 hue = 0.5 + 0.5 * cos(6.2831853 * phase);
	float band = pow(0.5 + 0.5 * sin(1.7 * t), 6.0);
	tint = mix(vec3(0.55, 0.7, 1.0), hue, 0.45) * (0.75 + 0.9 * band);
	// Far squares sink into a deep blue haze.
	tint = mix(tint, vec3(0.25, 0.2, 0.8), d);
}
