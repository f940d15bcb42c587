/*
 * Fills materials with their defaults and sends their colours and shininess to OpenGL's front-face
 * material state. Textures are only recorded in their slots here; setup_texture_units in object.cc
 * reads them.
 */
#include "quelmar/material.h"

#include <GL/gl.h>

Material::Material()
	: ambient_color(1, 1, 1, 1), diffuse_color(1, 1, 1, 1),
	specular_color(0, 0, 0, 1), emissive_color(0, 0, 0, 1),
	specular_power(1.0f), env_intensity(1.0f), alpha(1.0f),
	tex(), tex_count(0), wireframe(false), shading(SHADING_GOURAUD),
	auto_refl(true), auto_refl_upd(1), two_sided(false)
{
}

Material::Material(const Color &c)
	: Material()
{
	ambient_color = diffuse_color = c;
}

void Material::set_texture(Texture *texture, TextureType slot)
{
	if(slot < 0 || slot >= MATERIAL_TEXTURE_SLOTS) return;
	tex[slot] = texture;
	if(texture) tex_count++;
}

Texture *Material::get_texture(TextureType slot) const
{
	if(slot < 0 || slot >= MATERIAL_TEXTURE_SLOTS) return 0;
	return tex[slot];
}

void Material::set_glmaterial() const
{
	const Color *cols[] = {&ambient_color, &diffuse_color, &specular_color, &emissive_color};
	const GLenum pnames[] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION};
	for(int i = 0; i < 4; i++) {
		// Only alpha is touched: with alpha 0.5 a diffuse (1, 0, 0, 1) goes out as (1, 0, 0, 0.5).
		Color c(cols[i]->r, cols[i]->g, cols[i]->b, cols[i]->a * alpha);
		GLfloat v[4] = {c.r, c.g, c.b, c.a};
		glMaterialfv(GL_FRONT, pnames[i], v);
	}
	glMaterialf(GL_FRONT, GL_SHININESS, specular_power);
}
