// The 3DS scene loader's entry points and the texture data directory. The
// conversions are in scene_loader_3ds_*.cc.
#include "quelmar/scene_loader.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <lib3ds/file.h>

#include "common/log.h"
#include "quelmar/object.h"
#include "quelmar/ply.h"
#include "quelmar/scene.h"
#include "quelmar/scene_loader_3ds.h"

namespace {

const size_t PATH_BUF_SIZE = 256;

char data_path[PATH_BUF_SIZE];

}  // namespace

void set_scene_data_path(const char *dir)
{
	if(!dir || !*dir) {
		data_path[0] = 0;
		return;
	}
	snprintf(data_path, sizeof data_path, "%s", dir);
	size_t len = strlen(data_path);
	if(data_path[len - 1] != '/' && len + 1 < sizeof data_path) {
		data_path[len] = '/';
		data_path[len + 1] = 0;
	}
}

const char *tex_path(const char *name)
{
	static char texpath[PATH_BUF_SIZE];

	if(!name || !*name) return 0;

	// 3DS files carry the modeller's DOS path; only the file name counts.
	const char *base = strrchr(name, '\\');
	base = base ? base + 1 : name;

	// The name is lowercased (3D Studio wrote them in capitals), the
	// directory is ours and kept as it is.
	int dir_len = snprintf(texpath, sizeof texpath, "%s", data_path);
	snprintf(texpath + dir_len, sizeof texpath - dir_len, "%s", base);
	for(char *c = texpath + dir_len; *c; c++) {
		*c = (char)tolower((unsigned char)*c);
	}
	return texpath;
}

Scene *load_scene(const char *file)
{
	Lib3dsFile *file3ds = file ? lib3ds_file_load(file) : 0;
	if(!file3ds) {
		error("%s: could not load %s", "load_scene", file ? file : "(null)");
		return 0;
	}
	lib3ds_file_eval(file3ds, 0);

	Scene *scene = new Scene;
	load_objects(file3ds, scene, file);
	load_lights(file3ds, scene, file);
	load_cameras(file3ds, scene, file);
	link_hierarchy(file3ds, scene, file);

	lib3ds_file_free(file3ds);
	return scene;
}

TriMesh *load_mesh(const char *file, const char *name)
{
	if(!file) return 0;

	Lib3dsFile *file3ds = name ? lib3ds_file_load(file) : 0;
	if(!file3ds) {
		return load_mesh_ply(file);
	}
	lib3ds_file_eval(file3ds, 0);

	Scene scene;
	load_objects(file3ds, &scene, file);
	lib3ds_file_free(file3ds);

	Object *obj = scene.get_object(name);
	return obj ? new TriMesh(obj->get_mesh()) : 0;
}
