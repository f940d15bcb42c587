// Materials from 3DS material records: colours, shininess, opacity,
// shading, texture slots and automatic reflection cube maps.
#include <math.h>
#include <stdio.h>

#include <set>
#include <string>

#include <lib3ds/material.h>

#include "common/log.h"
#include "quelmar/material.h"
#include "quelmar/scene_loader.h"
#include "quelmar/scene_loader_3ds.h"
#include "quelmar/texman.h"
#include "quelmar/texture.h"

namespace {

// Larger cube maps would need more memory than any scene can spare (six
// faces of four bytes a pixel) and more pixels than a window has.
const int MAX_CUBE_MAP_SIZE = 4096;

Color conv_rgba(const Lib3dsRgba c)
{
	return Color(c[0], c[1], c[2], c[3]);
}

// The texture of a map slot through the data directory; null for an empty
// name or a file that cannot be loaded (the texture manager says why).
Texture *map_texture(const Lib3dsTextureMap &map)
{
	std::string name = name_of(map.name);
	return get_texture(tex_path(name.c_str()));
}

bool is_power_of_two(int n)
{
	return n > 0 && (n & (n - 1)) == 0;
}

// The cube map that the scene renders the surroundings into.
void set_auto_reflection(const Lib3dsMaterial &m, Material *mat, const char *fname)
{
	mat->env_intensity = m.reflection_map.percent;

	int size = m.autorefl_map.size;
	if(!is_power_of_two(size)) {
		warning("Material \"%s\" specifies a non power of 2 cube map and won't render correctly!",
				mat->name.c_str());
	}
	if(size < 1 || size > MAX_CUBE_MAP_SIZE) {
		warning("%s: material \"%s\": automatic reflection map of %d pixels is not within 1 to %d; it is left out",
				fname, mat->name.c_str(), size, MAX_CUBE_MAP_SIZE);
		return;
	}

	Texture *cube = new Texture(size, size, TEX_DIM_CUBE);
	add_texture(cube, 0);
	mat->set_texture(cube, TEXSLOT_ENV);
	mat->auto_refl_upd = m.autorefl_map.frame_step;

	// Rendering the first frame only: 3D Studio's "first frame only" and
	// "flat mirror" settings, or an interval of 1000 frames.
	if((m.autorefl_map.flags & (LIB3DS_READ_FIRST_FRAME_ONLY | LIB3DS_FLAT_MIRROR)) ||
			m.autorefl_map.frame_step == 1000) {
		mat->auto_refl = true;
		mat->auto_refl_upd = 0;
	}
}

}  // namespace

bool convert_material(Lib3dsFile *file, const std::string &name, Material *mat,
		const char *fname)
{
	if(name.empty()) return false;
	Lib3dsMaterial *m = lib3ds_file_material_by_name(file, name.c_str());
	if(!m) return false;

	mat->name = name_of(m->name);
	mat->ambient_color = conv_rgba(m->ambient);
	mat->diffuse_color = conv_rgba(m->diffuse);
	mat->specular_color = conv_rgba(m->specular) * m->shin_strength;

	if(m->self_illum) {
		// Once a name: a scene built again, or several objects sharing
		// the material, would repeat it.
		static std::set<std::string> told;
		if(told.insert(mat->name).second) info("self illuminating material: %s", mat->name.c_str());
		mat->emissive_color = Color(1.0f);
	}

	mat->specular_power = powf(2.0f, m->shininess * 10.0f);
	if(mat->specular_power > 128.0f) mat->specular_power = 128.0f;

	mat->alpha = 1.0f - m->transparency;

	if(m->shading == LIB3DS_WIRE_FRAME || m->use_wire) mat->wireframe = true;
	if(m->shading == LIB3DS_FLAT) mat->shading = SHADING_FLAT;

	Texture *tex;
	if((tex = map_texture(m->texture1_map))) mat->set_texture(tex, TEXSLOT_BASE);
	if((tex = map_texture(m->texture2_map))) mat->set_texture(tex, TEXSLOT_DETAIL);
	if((tex = map_texture(m->reflection_map))) {
		mat->set_texture(tex, TEXSLOT_ENV);
		mat->env_intensity = m->reflection_map.percent;
	}
	if((tex = map_texture(m->self_illum_map))) mat->set_texture(tex, TEXSLOT_SELF_ILLUM);
	// The bump map is loaded so that the texture manager holds it, but the
	// engine's bump slot wants a normal map, which 3DS bump maps are not.
	map_texture(m->bump_map);

	if(m->autorefl_map.flags & LIB3DS_USE_REFL_MAP) {
		set_auto_reflection(*m, mat, fname);
	}
	return true;
}
