/*
 * Keeps a process-wide hash table from names to Texture objects and builds the special textures
 * the renderer needs. get_texture looks a name up and, on a miss, reads either a cube-map
 * description file or a single image, copies the pixels into a Texture made without a frame, and
 * registers it. The normalisation cube map and the placeholder image live in file-level statics
 * beside the table. At shutdown, destroy_textures deletes the table. Its per-entry callback
 * deletes the OpenGL names and collects the objects in a set, so each object is freed exactly once
 * after the table is gone.
 */
#include "quelmar/texman.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>

#include <GL/gl.h>

#include "common/log.h"
#include "gfx/color.h"
#include "image/image.h"
#include "math/vector.h"
#include "quelmar/hash_table.h"

namespace {

// 101 buckets, keys hashed by string_key_hash, entries handed to delete_texture_callback when the
// table is destroyed.
typedef HashTable<std::string, Texture*> TextureTable;

// Null until init_tex_man. The lookup functions call it themselves, so no explicit setup is
// needed.
TextureTable *textures;           // created on first use, destroyed at shutdown
Texture *normal_cubemap;          // not in the table; lives until replaced
Buffer<unsigned int> undef_pbuf;  // the cached placeholder image
// Points at a set local to destroy_textures only while the table is being deleted. At any other
// time the callback records nothing.
std::set<Texture*> *released;     // textures handed to the callback while the table goes

// The table may hand a texture over once per bucket it sits in: the objects
// are collected here and freed once, after the table.
void delete_texture_callback(Texture *tex)
{
	// The set deduplicates, so a texture handed over several times is deleted once by
	// destroy_textures.
	delete_texture(tex);
	if(released) released->insert(tex);
}

// A name no file can clash with, unique within the run.
std::string anonymous_name()
{
	// Never reset, so the numbers keep rising for the whole run and no two anonymous textures
	// share a key.
	static unsigned int count;
	char buf[64];
	snprintf(buf, sizeof buf, "<anonymous texture %u>", count++);
	return buf;
}

// Reads one line of at most 511 characters into buf (512 bytes), without
// its newline; the rest of a longer line is skipped so that the next call
// reads the next line. False at the end of the file.
bool read_line(FILE *fp, char *buf)
{
	// 512 covers the 511 characters plus the terminating zero. A line of exactly 511 characters
	// leaves the newline unread, and the loop below consumes it.
	if(!fgets(buf, 512, fp)) return false;
	size_t len = strlen(buf);
	if(len && buf[len - 1] == '\n') {
		buf[len - 1] = 0;
	} else {
		int c;
		while((c = fgetc(fp)) != EOF && c != '\n');
	}
	return true;
}

// Copies w*h 32-bit pixels into an array freed with delete[], the way Buffer frees it. The
// loader's own buffer goes back through free_image.
uint32_t *copy_pixels(const void *pixels, unsigned long w, unsigned long h)
{
	uint32_t *copy = new uint32_t[w * h];
	memcpy(copy, pixels, w * h * sizeof *copy);
	return copy;
}

// Maps each component from [-1, 1] to [0, 1]. For example, (1, 0, 0) becomes (1, 0.5, 0.5), with
// alpha 1.
Color vec_to_color(const Vector3 &v)
{
	return Color(0.5f * v.x + 0.5f, 0.5f * v.y + 0.5f, 0.5f * v.z + 0.5f, 1.0f);
}

// The direction that texel (row i, column j) of a 32-pixel face stands for;
// row 0 is the first row of the face as stored.
Vector3 cube_texel_dir(CubeMapFace face, int i, int j)
{
	const float half_size = 16.0f;
	// Texel centres run from 15.5 down to -15.5 across the face, whose half-width is 16. Row 0 and
	// column 0 on +X give (16, 15.5, 15.5), and row 31 gives a = -15.5.
	float a = 15.5f - i;
	float b = 15.5f - j;
	switch(face) {
	case CUBE_FACE_PX:
		return Vector3(half_size, a, b);
	case CUBE_FACE_NX:
		return Vector3(-half_size, a, -b);
	case CUBE_FACE_PY:
		return Vector3(-b, half_size, -a);
	case CUBE_FACE_NY:
		return Vector3(-b, -half_size, a);
	case CUBE_FACE_PZ:
		return Vector3(-b, a, half_size);
	default:
		return Vector3(b, a, -half_size);
	}
}

}  // namespace

void init_tex_man()
{
	// Repeated calls keep the existing table.
	if(textures) return;
	textures = new TextureTable(101);
	textures->set_hash_function(string_key_hash);
	textures->set_data_destructor(delete_texture_callback);
}

void add_texture(Texture *tex, const char *name)
{
	init_tex_man();
	textures->insert(name ? std::string(name) : anonymous_name(), tex);
}

Texture *find_texture(const char *name)
{
	init_tex_man();
	// The table exists even when this returns null, because init_tex_man ran first.
	if(!name) return 0;
	Pair<std::string, Texture*> *res = textures->find(name);
	return res ? res->val : 0;
}

Texture *get_texture(const char *name)
{
	if(!name) return 0;

	if(Texture *tex = find_texture(name)) {
		return tex;
	}

	// A cube map is told apart from an image by the "CUBE" magic at the start of the file, not by
	// the file's extension.
	if(is_cubemap(name)) {
		Texture *tex = load_cubemap(name);
		if(tex) {
			add_texture(tex, name);
		}
		return tex;
	}

	// The image reader prints its own line; the log gets the reason too.
	unsigned long w, h;
	void *img = load_image(name, &w, &h);
	if(!img) {
		warning("texman: could not load texture %s: %s", name, image_load_error());
		return 0;
	}

	// Local buffer: set_pixel_data copies it, and its destructor frees the copy when this function
	// returns.
	Buffer<unsigned int> pixels;
	pixels.width = (int)w;
	pixels.height = (int)h;
	pixels.data = copy_pixels(img, w, h);
	free_image(img);

	// Negative size: no frame and no OpenGL name yet. set_pixel_data creates the first frame and
	// adopts the image's size.
	Texture *tex = new Texture(-1, -1, TEX_DIM_2D);
	tex->set_pixel_data(pixels);
	add_texture(tex, name);
	return tex;
}

void remove_texture(Texture *)
{
}

unsigned int delete_texture(Texture *tex)
{
	const std::vector<unsigned int> &ids = tex->get_frame_ids();
	if(!ids.empty()) {
		glDeleteTextures((GLsizei)ids.size(), ids.data());
	}
	// glGetError reports whatever error flag OpenGL holds, which may have been raised before this
	// call.
	return glGetError();
}

void destroy_textures()
{
	static bool called_again;
	if(called_again) {
		warning("Multiple destroy_textures() calls");
		return;
	}
	called_again = true;

	info("Shutting down texture manager, destroying all textures...");
	std::set<Texture*> owned;
	// Must be set before the table is deleted, because its destructor runs the callback that fills
	// the set.
	released = &owned;
	delete textures;
	textures = 0;
	released = 0;
	for(Texture *tex : owned) {
		delete tex;
	}
}

bool is_cubemap(const char *path)
{
	FILE *fp = path ? fopen(path, "rb") : 0;
	if(!fp) return false;
	char magic[4];
	bool res = fread(magic, 1, 4, fp) == 4 && memcmp(magic, "CUBE", 4) == 0;
	fclose(fp);
	return res;
}

Texture *load_cubemap(const char *path)
{
	// The description is read through this handle, while is_cubemap opens the file separately to
	// check the magic.
	FILE *fp = fopen(path, "r");
	if(!fp) {
		error("could not open %s", path);
		return 0;
	}
	if(!is_cubemap(path)) {
		error("%s is not a cubemap", path);
		fclose(fp);
		return 0;
	}

	char line[512];
	int header_size = 0;
	read_line(fp, line);
	if(read_line(fp, line) && line[0] >= '0' && line[0] <= '9') {
		header_size = atoi(line);
	}

	void *img[6] = {0};
	unsigned long size = 0;
	bool failed = false;
	for(int i = 0; i < 6 && !failed; i++) {
		// Set at the top and cleared only after every check passes, so each break leaves the load
		// marked as failed.
		failed = true;
		if(!read_line(fp, line)) {
			error("%s is not a complete cubemap file, EOF encountered", path);
			break;
		}
		unsigned long w, h;
		if(!(img[i] = load_image(line, &w, &h))) {
			error("cubemap %s requires %s, which cannot be opened", path, line);
			break;
		}
		// Every face is compared with the first face's width, which was stored in size.
		if(i > 0 && (w != size || h != size)) {
			error("inconsistent cubemap %s, image sizes differ", path);
			break;
		}
		if(w != h) {
			error("cubemap %s contains non-square textures", path);
			break;
		}
		size = w;
		failed = false;
	}
	fclose(fp);

	if(failed) {
		for(void *pixels : img) {
			free_image(pixels);
		}
		return 0;
	}

	// A wrong header size only warns; the faces' own size wins.
	if((long)size != header_size) {
		warning("cubemap %s loaded correctly, but wrong size in the header", path);
	}

	int n = (int)size;
	// The constructor first fills each face with the placeholder. Each lock allocates size*size
	// pixels, which the memcpy then overwrites before unlock uploads them.
	Texture *tex = new Texture(n, n, TEX_DIM_CUBE);
	for(int i = 0; i < 6; i++) {
		tex->lock(cube_faces[i]);
		memcpy(tex->buffer.data, img[i], size * size * sizeof *tex->buffer.data);
		tex->unlock(cube_faces[i]);
		free_image(img[i]);
	}
	return tex;
}

Texture *make_cube_map(Texture **faces)
{
	if(!faces || !faces[0]) {
		error("make_cube_map: no faces given");
		return 0;
	}
	// buffer.width keeps the texture's width even when it is not locked.
	int size = faces[0]->buffer.width;
	// All six faces are checked before anything is allocated, so a bad face leaves nothing behind.
	for(int i = 0; i < 6; i++) {
		const Texture *face = faces[i];
		if(!face || face->get_type() != TEX_DIM_2D || face->get_frame_count() == 0 ||
				face->buffer.width != size || face->buffer.height != size) {
			error("make_cube_map: face %d must be a square 2D texture of %dx%d pixels",
					i, size, size);
			return 0;
		}
	}

	Texture *cube = new Texture(size, size, TEX_DIM_CUBE);
	size_t bytes = (size_t)size * size * sizeof *cube->buffer.data;
	for(int i = 0; i < 6; i++) {
		// The 2D lock yields rows top first, and cube faces keep buffer order, so each face keeps
		// its picture's orientation.
		faces[i]->lock();
		cube->lock(cube_faces[i]);
		memcpy(cube->buffer.data, faces[i]->buffer.data, bytes);
		cube->unlock(cube_faces[i]);
		faces[i]->unlock();
	}
	return cube;
}

Texture *get_normal_cube()
{
	if(!normal_cubemap) {
		create_normal_cube_map();
	}
	return normal_cubemap;
}

Texture *create_normal_cube_map()
{
	// The old object is freed, so any pointer taken from an earlier call no longer refers to a
	// live texture.
	if(normal_cubemap) {
		delete_texture(normal_cubemap);
		delete normal_cubemap;
	}

	const int size = 32;
	normal_cubemap = new Texture(size, size, TEX_DIM_CUBE);
	for(CubeMapFace face : cube_faces) {
		normal_cubemap->lock(face);
		// Written row by row, top row first, which matches the row index i that cube_texel_dir
		// expects.
		unsigned int *pix = normal_cubemap->buffer.data;
		for(int i = 0; i < size; i++) {
			for(int j = 0; j < size; j++) {
				Vector3 dir = cube_texel_dir(face, i, j);
				dir.normalize();
				*pix++ = vec_to_color(dir).get_packed32();
			}
		}
		normal_cubemap->unlock(face);
	}
	return normal_cubemap;
}

const Buffer<unsigned int> &gen_undef_image(int w, int h)
{
	// Returns the cached image only when its size matches; a zero-sized request never has data and
	// always rebuilds.
	if(undef_pbuf.data && undef_pbuf.width == w && undef_pbuf.height == h) {
		return undef_pbuf;
	}

	delete [] undef_pbuf.data;
	undef_pbuf.width = w;
	undef_pbuf.height = h;
	undef_pbuf.pitch = w * 4;
	undef_pbuf.data = new unsigned int[(size_t)w * h];

	// Band height is h / 8 rounded down. For h = 64, rows 0-7 are 0, rows 8-15 are 0x00FF0000, and
	// so on. Below 8 rows, the value alternates on every row.
	int band = h < 8 ? 1 : h / 8;
	unsigned int *row = undef_pbuf.data;
	for(int i = 0; i < h; i++) {
		unsigned int val = (i / band) & 1 ? 0x00ff0000 : 0;
		for(int j = 0; j < w; j++) {
			row[j] = val;
		}
		row += w;
	}
	return undef_pbuf;
}

int reload_texture_file(const char *name)
{
	Texture *tex = find_texture(name);
	if(!tex) return 0;
	// Both checks are needed: the type catches a loaded cube map, and the file check catches a
	// file rewritten into a cube-map description.
	if(tex->get_type() != TEX_DIM_2D || is_cubemap(name)) {
		warning("texman: %s is a cube map, which is not reloaded; restart to see the change", name);
		return -1;
	}
	unsigned long w, h;
	void *img = load_image(name, &w, &h);
	if(!img) {
		warning("texman: could not reload texture %s; the previous picture stays", name);
		return -1;
	}
	Buffer<unsigned int> pixels;
	pixels.width = (int)w;
	pixels.height = (int)h;
	pixels.data = copy_pixels(img, w, h);
	free_image(img);
	tex->set_pixel_data(pixels);
	info("texman: %s reloaded", name);
	return 1;
}
