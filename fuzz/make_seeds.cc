// Writes the binary seeds of the fuzz corpora: small images in every format
// the image reader accepts and small 3D Studio scenes that reach each part
// of the scene conversion. Usage: make_seeds <corpus directory>.
#include <stdio.h>

#include <string>
#include <vector>

#include <lib3ds/node.h>

#include "file_3ds.h"
#include "image/image.h"
#include "image_write.h"

namespace {

std::vector<uint32_t> pattern(int w, int h, bool alpha)
{
	std::vector<uint32_t> px(w * h);
	for(int y = 0; y < h; y++) {
		for(int x = 0; x < w; x++) {
			uint32_t a = alpha ? (uint32_t)(x * 255 / w) << 24 : 0xff000000;
			px[y * w + x] = a | (x * 40) << 16 | (y * 40) << 8 | 0x80;
		}
	}
	return px;
}

bool images(const std::string &dir)
{
	std::vector<uint32_t> p = pattern(5, 3, false), pa = pattern(4, 4, true);
	bool ok = write_png((dir + "/rgb.png").c_str(), 5, 3, p.data(), false) &&
		write_png((dir + "/rgba.png").c_str(), 4, 4, pa.data(), true) &&
		write_jpeg((dir + "/small.jpg").c_str(), 5, 3, p.data(), 90) &&
		save_image((dir + "/rgb.ppm").c_str(), p.data(), 5, 3, IMG_FMT_PPM) == 0 &&
		save_image((dir + "/rgb.tga").c_str(), p.data(), 5, 3, IMG_FMT_TGA) == 0;
	unsigned int flags = get_image_save_flags();
	set_image_save_flags(IMG_SAVE_ALPHA | IMG_SAVE_INVERT);
	ok = ok && save_image((dir + "/rgba.tga").c_str(), pa.data(), 4, 4, IMG_FMT_TGA) == 0;
	set_image_save_flags(flags);
	return ok;
}

const std::vector<Xyz> quad = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<Face3> quad_faces = {{0, 1, 2}, {0, 2, 3}};

bool scenes(const std::string &dir)
{
	bool ok = true;
	{
		// A textured, animated mesh.
		File3ds f;
		Lib3dsMaterial *mat = f.add_material("mat");
		snprintf(mat->texture1_map.name, sizeof mat->texture1_map.name, "C:\\MAPS\\F4.PPM");
		mat->diffuse[0] = 0.5f;
		mat->shininess = 0.3f;
		Lib3dsMesh *mesh = f.add_mesh("quad", quad, quad_faces, "mat");
		lib3ds_mesh_new_texel_list(mesh, 4);
		for(int i = 0; i < 4; i++) {
			mesh->texelL[i][0] = quad[i].x;
			mesh->texelL[i][1] = quad[i].y;
		}
		Lib3dsNode *node = f.add_object_node("quad");
		File3ds::pos_key(&node->data.object.pos_track, 0, {0, 0, 0});
		File3ds::pos_key(&node->data.object.pos_track, 30, {0, 0, 5});
		File3ds::rot_key(&node->data.object.rot_track, 0, {0, 0, 1}, 0);
		File3ds::rot_key(&node->data.object.rot_track, 30, {0, 0, 1}, 1.5f);
		File3ds::scl_key(&node->data.object.scl_track, 0, {1, 1, 1});
		ok = ok && !f.save(dir, "mesh.3ds").empty();
	}
	{
		// A light and a camera with their nodes, a faceless mesh (a curve)
		// and a child of the mesh node.
		File3ds f;
		f.add_light("lamp", {1, 2, 3});
		f.add_camera("cam", {0, -10, 0}, {0, 0, 0}, 45);
		f.add_mesh("path", quad, {});
		f.add_mesh("tri", quad, {{0, 1, 2}});
		Lib3dsNode *ln = f.add_light_node("lamp");
		File3ds::pos_key(&ln->data.light.pos_track, 0, {1, 2, 3});
		File3ds::pos_key(&ln->data.light.pos_track, 10, {1, 2, 4});
		Lib3dsNode *cn = f.add_camera_node("cam");
		File3ds::pos_key(&cn->data.camera.pos_track, 0, {0, -10, 0});
		File3ds::pos_key(&cn->data.camera.pos_track, 10, {0, -12, 0});
		Lib3dsNode *parent = f.add_object_node("tri");
		f.add_object_node("path", f.id_of(parent));
		ok = ok && !f.save(dir, "lights.3ds").empty();
	}
	{
		// Faces past the end of their mesh.
		File3ds f;
		f.add_mesh("bad", quad, {{0, 1, 9}, {0, 1, 2}});
		ok = ok && !f.save(dir, "badface.3ds").empty();
	}
	return ok;
}

}  // namespace

int main(int argc, char **argv)
{
	if(argc != 2) {
		fprintf(stderr, "usage: make_seeds <corpus directory>\n");
		return 1;
	}
	std::string dir = argv[1];
	if(!images(dir + "/image") || !scenes(dir + "/scene3ds")) {
		fprintf(stderr, "make_seeds: writing the seeds failed\n");
		return 1;
	}
	return 0;
}
