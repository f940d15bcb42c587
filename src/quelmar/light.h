// Lights: animated transform nodes that each program one fixed-function
// OpenGL light per frame. The first light programmed while the engine has
// no bump light becomes it (quelmar_state::bump_light) for the rest of the
// run.
#ifndef QUELMAR_LIGHT_H_
#define QUELMAR_LIGHT_H_

#include "gfx/color.h"
#include "math/vmath.h"
#include "quelmar/xform_node.h"

// Bits of the colour mask of set_color.
const unsigned short LIGHTCOL_AMBIENT = 1;
const unsigned short LIGHTCOL_DIFFUSE = 2;
const unsigned short LIGHTCOL_SPECULAR = 4;

class Light : public XFormNode {
public:
	// Black ambient, white diffuse and specular, intensity 1, no
	// attenuation, no shadows.
	Light();
	virtual ~Light();

	// Sets every colour whose LIGHTCOL_ bit is in mask.
	virtual void set_color(const Color &col, unsigned short mask = LIGHTCOL_DIFFUSE | LIGHTCOL_SPECULAR);
	virtual void set_color(const Color &ambient, const Color &diffuse, const Color &specular);
	// LIGHTCOL_AMBIENT and LIGHTCOL_SPECULAR select those colours; any other
	// value gives the diffuse colour.
	virtual Color get_color(unsigned short which = LIGHTCOL_DIFFUSE) const;

	// Scales the red, green and blue of all three colours when programmed;
	// it may exceed 1.
	virtual void set_intensity(float intensity);
	virtual float get_intensity() const;

	// Point lights only.
	virtual void set_attenuation(float constant, float linear, float quadratic);
	// Element 0 constant, 1 linear, 2 quadratic; 0 for any other index.
	virtual float get_attenuation(int index) const;
	virtual Vector3 get_attenuation_vector() const;

	// Whether the scene renders shadow volumes for this light.
	virtual void set_shadow_casting(bool enable);
	virtual bool casts_shadows() const;

	// Programs and enables OpenGL light number index (GL_LIGHT0 + index) for
	// the time, placed through the current view matrix.
	virtual void set_gl_light(int index, unsigned long time) const = 0;

protected:
	Color ambient_color;
	Color diffuse_color;
	Color specular_color;
	float intensity;
	float attenuation[3];  // constant, linear, quadratic
	bool shadow_casting;

	// The three colours of OpenGL light index, scaled by the intensity.
	void set_gl_colors(int index) const;
	// Records this light as the bump light when there is none yet.
	void claim_bump_light() const;
};

// A light from infinitely far away; its direction turns with the node's
// rotation.
class DirLight : public Light {
public:
	// direction = dir, diffuse and specular = col.
	DirLight(const Vector3 &dir = Vector3(0.0f, 0.0f, 1.0f), const Color &col = Color(1.0f));
	virtual ~DirLight();

	// The travel direction in the node's unrotated frame.
	virtual Vector3 get_direction() const;

	void set_gl_light(int index, unsigned long time) const override;

protected:
	Vector3 direction;
};

// A positional light placed by the node's position.
class PointLight : public Light {
public:
	// Node position = pos, diffuse and specular = col.
	PointLight(const Vector3 &pos = Vector3(0.0f, 0.0f, 0.0f), const Color &col = Color(1.0f));
	virtual ~PointLight();

	// With LOCAL_PRS_TIME the node's own position is used, keyframes and
	// parent ignored.
	void set_gl_light(int index, unsigned long time) const override;
};

#endif  // QUELMAR_LIGHT_H_
