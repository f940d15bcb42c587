// scene_gen: writes the show's 3DS scenes and the textures they name.
// Usage: scene_gen <data directory> <TrueType font>
#include <stdio.h>

#include <string>

#include "image_write.h"
#include "scene_textures.h"
#include "scenes.h"

int main(int argc, char **argv)
{
	if(argc != 3) {
		fprintf(stderr, "usage: %s <data directory> <font file>\n", argv[0]);
		return 1;
	}
	std::string geom = std::string(argv[1]) + "/geom/";
	bool ok = write_cube_traj((geom + "cube-traj.3ds").c_str())
		&& write_six_platforms((geom + "6plat.3ds").c_str())
		&& make_parent_dirs((std::string(argv[1]) + "/curves/").c_str())
		&& write_fire_sites((std::string(argv[1]) + "/curves/fire_sites.curve").c_str())
		&& write_fly_greets((geom + "flygreets.3ds").c_str(), argv[2])
		&& write_designs((geom + "designs.3ds").c_str())
		&& write_scene_textures(argv[1]);
	return ok ? 0 : 1;
}
