// Surface description: the fixed-function lighting colours, shininess,
// opacity, up to five textures in fixed slots with one texture matrix per
// slot, and per-surface switches. Materials refer to their textures without
// owning them (the texture manager does); copying a material copies the
// texture pointers.
#ifndef QUELMAR_MATERIAL_H_
#define QUELMAR_MATERIAL_H_

#include <string>

#include "gfx/color.h"
#include "math/matrix.h"
#include "quelmar/render_state.h"

class Texture;

// Texture slots.
enum TextureType {
	TEXSLOT_BASE = 0,        // base texture, coordinate set 0, modulated
	TEXSLOT_DETAIL = 1,      // second texture, coordinate set 1, modulated
	TEXSLOT_ENV = 2,         // cube map or sphere map; automatic reflections go here
	TEXSLOT_SELF_ILLUM = 3,  // self-illumination map; not drawn
	TEXSLOT_BUMP = 4         // tangent-space normal map for dot3 bump mapping
};

const int MATERIAL_TEXTURE_SLOTS = 5;

class Material {
public:
	std::string name;
	Color ambient_color;        // (1, 1, 1, 1)
	Color diffuse_color;        // (1, 1, 1, 1)
	Color specular_color;       // (0, 0, 0, 1); also tints automatic reflections
	Color emissive_color;       // (0, 0, 0, 1)
	float specular_power;       // shininess exponent, 1
	float env_intensity;        // reflection strength, 1
	float alpha;                // opacity, 1; multiplies every colour's alpha when applied
	Texture *tex[MATERIAL_TEXTURE_SLOTS];     // one per TextureType slot; not owned
	Matrix4x4 tmat[MATERIAL_TEXTURE_SLOTS];   // texture matrix per slot, identity
	int tex_count;              // number of non-null set_texture calls
	bool wireframe;             // draw as lines
	ShadeMode shading;          // smooth
	bool auto_refl;             // the scene renders the TEXSLOT_ENV cube map, true
	int auto_refl_upd;          // its update interval in frames: 0 first frame only, 1 every frame
	bool two_sided;             // no back-face culling while drawn

	Material();
	// Ambient and diffuse c, everything else the defaults.
	explicit Material(const Color &c);

	// Stores tex in the slot; a non-null tex counts one more texture, even
	// when it replaces another. A slot outside 0 to 4 is ignored.
	void set_texture(Texture *tex, TextureType slot);
	// The slot's texture, null when empty or outside 0 to 4.
	Texture *get_texture(TextureType slot) const;
	int get_texture_count() const { return tex_count; }

	// Sets the front-face ambient, diffuse, specular and emission colours,
	// each with its alpha times alpha, and the shininess.
	void set_glmaterial() const;
};

#endif  // QUELMAR_MATERIAL_H_
