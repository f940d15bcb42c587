/*
 * Implements the light nodes. The base class keeps the colours, intensity, attenuation and shadow
 * switch, and its two helpers serve both set_gl_light overrides. Each override first pushes the
 * modelview matrix. It then loads the view matrix (plus the node position for a point light) and
 * sends the position so OpenGL stores it in eye space. Next it programs the colours, enables the
 * light and pops the matrix, then offers itself as the bump light.
 */
#include "quelmar/light.h"

#include <GL/gl.h>

#include "quelmar/render_state.h"

// ---- Light ----

Light::Light()
	: ambient_color(0.0f, 0.0f, 0.0f, 1.0f), diffuse_color(1.0f, 1.0f, 1.0f, 1.0f),
	specular_color(1.0f, 1.0f, 1.0f, 1.0f), intensity(1.0f), attenuation{1.0f, 0.0f, 0.0f},
	shadow_casting(false)
{
}

Light::~Light() {}

void Light::set_color(const Color &col, unsigned short mask)
{
	if(mask & LIGHTCOL_AMBIENT) ambient_color = col;
	if(mask & LIGHTCOL_DIFFUSE) diffuse_color = col;
	if(mask & LIGHTCOL_SPECULAR) specular_color = col;
}

void Light::set_color(const Color &ambient, const Color &diffuse, const Color &specular)
{
	ambient_color = ambient;
	diffuse_color = diffuse;
	specular_color = specular;
}

Color Light::get_color(unsigned short which) const
{
	// which is compared exactly, so a combined mask such as LIGHTCOL_AMBIENT | LIGHTCOL_SPECULAR
	// (5) matches no case and yields the diffuse colour.
	switch(which) {
	case LIGHTCOL_AMBIENT:
		return ambient_color;
	case LIGHTCOL_SPECULAR:
		return specular_color;
	default:
		return diffuse_color;
	}
}

void Light::set_intensity(float intensity)
{
	this->intensity = intensity;
}

float Light::get_intensity() const
{
	return intensity;
}

void Light::set_attenuation(float constant, float linear, float quadratic)
{
	attenuation[0] = constant;
	attenuation[1] = linear;
	attenuation[2] = quadratic;
}

float Light::get_attenuation(int index) const
{
	return index >= 0 && index < 3 ? attenuation[index] : 0.0f;
}

Vector3 Light::get_attenuation_vector() const
{
	return Vector3(attenuation[0], attenuation[1], attenuation[2]);
}

void Light::set_shadow_casting(bool enable)
{
	shadow_casting = enable;
}

bool Light::casts_shadows() const
{
	return shadow_casting;
}

void Light::set_gl_colors(int index) const
{
	// Plain floats rather than Color, which would clamp an intensity above 1.
	const Color *cols[] = {&ambient_color, &diffuse_color, &specular_color};
	const GLenum names[] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR};
	for(int i = 0; i < 3; i++) {
		// Alpha is left unscaled: colour (0.5, 0.5, 0.5, 1) at intensity 3 is sent as (1.5, 1.5,
		// 1.5, 1).
		float v[4] = {cols[i]->r * intensity, cols[i]->g * intensity,
			cols[i]->b * intensity, cols[i]->a};
		glLightfv(GL_LIGHT0 + index, names[i], v);
	}
}

void Light::claim_bump_light() const
{
	// Only the first light to get here is recorded; later lights leave the existing bump light
	// untouched.
	if(!quelmar_state::bump_light) {
		set_bump_light(this);
	}
}

// ---- DirLight ----

DirLight::DirLight(const Vector3 &dir, const Color &col) : direction(dir)
{
	diffuse_color = specular_color = col;
}

DirLight::~DirLight() {}

Vector3 DirLight::get_direction() const
{
	return direction;
}

void DirLight::set_gl_light(int index, unsigned long time) const
{
	// Only the node's rotation at that time matters; a directional light's position is ignored.
	Vector3 dir = direction.transformed(get_rotation(time));

	// OpenGL keeps light positions in eye space: given under the view
	// matrix, the direction is a world-space one.
	glMatrixMode(GL_MODELVIEW);
	glPushMatrix();
	load_matrix_gl(quelmar_state::view_matrix);

	// w = 0 makes it directional; OpenGL wants the way towards the light.
	float pos[4] = {-dir.x, -dir.y, -dir.z, 0.0f};
	GLenum light = GL_LIGHT0 + index;
	glLightfv(light, GL_POSITION, pos);
	set_gl_colors(index);
	glEnable(light);

	// The pop only restores the caller's modelview; OpenGL already stored the position as
	// transformed when glLightfv ran.
	glPopMatrix();
	claim_bump_light();
}

// ---- PointLight ----

PointLight::PointLight(const Vector3 &pos, const Color &col)
{
	// Stored as the node's own position, which set_gl_light uses directly at LOCAL_PRS_TIME.
	set_position(pos, LOCAL_PRS_TIME);
	diffuse_color = specular_color = col;
}

PointLight::~PointLight() {}

void PointLight::set_gl_light(int index, unsigned long time) const
{
	Vector3 pos = is_local_prs_time(time) ? local_prs.position : get_position(time);

	glMatrixMode(GL_MODELVIEW);
	glPushMatrix();
	Matrix4x4 xform = quelmar_state::view_matrix;
	// Translating the view matrix by pos makes the origin sent below land at the light's eye-space
	// point; w = 1 makes it positional.
	xform.translate(pos);
	load_matrix_gl(xform);

	float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
	GLenum light = GL_LIGHT0 + index;
	glLightfv(light, GL_POSITION, origin);
	set_gl_colors(index);
	// OpenGL divides by constant + linear·d + quadratic·d², so the defaults (1, 0, 0) give no
	// falloff with distance.
	glLightf(light, GL_CONSTANT_ATTENUATION, attenuation[0]);
	glLightf(light, GL_LINEAR_ATTENUATION, attenuation[1]);
	glLightf(light, GL_QUADRATIC_ATTENUATION, attenuation[2]);
	glEnable(light);

	glPopMatrix();
	claim_bump_light();
}
