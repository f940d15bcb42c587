// The texture manager: a process-wide table of textures by file name.
// get_texture loads an image file or a cube-map description file once and
// hands the same Texture to every later request for that name. The manager
// owns every texture registered with it; callers never free them. The
// table is created on first use and destroyed by destroy_textures at
// graphics shutdown.
//
// Cube-map description file: line 1 starts with "CUBE", line 2 holds the
// edge length in pixels, lines 3 to 8 name the image files of the faces
// +X, -X, +Y, -Y, +Z, -Z (each line up to 511 characters, its newline
// removed, nothing else trimmed).
//
// The unit also keeps the normalisation cube map used by bump mapping.
// Everything needs the GL context current and runs on the main thread.
#ifndef QUELMAR_TEXMAN_H_
#define QUELMAR_TEXMAN_H_

#include "quelmar/texture.h"

// Creates the table (101 buckets) if it does not exist.
void init_tex_man();

// Registers tex under name; a null name gets a unique one of its own, so
// anonymous textures are owned by the manager too. A name registered twice
// keeps finding the first texture.
void add_texture(Texture *tex, const char *name = 0);

// The texture registered under name, or null.
Texture *find_texture(const char *name);

// The texture registered under name, else loads it from the image file or
// cube-map description file of that name and registers it. Returns null
// for a null name or a failed load (nothing is registered then).
Texture *get_texture(const char *name);

// Loads the image file registered under name again into the same texture,
// so everything that uses it shows the new picture. Returns 1 when done, 0
// when no texture of that name is registered, -1 after a warning when the
// file cannot be read (the previous picture stays) or names a cube map.
int reload_texture_file(const char *name);
// Textures stay in the manager until shutdown; this does nothing.
void remove_texture(Texture *tex);

// The table's destructor callback: deletes the OpenGL names of every frame
// of tex and returns the OpenGL error code (0 for none). The object itself
// is not freed.
unsigned int delete_texture(Texture *tex);

// Destroys the table, and the OpenGL names and the objects of every
// registered texture. Only the first call acts; later ones warn.
void destroy_textures();

// True when the file opens and starts with "CUBE".
bool is_cubemap(const char *path);

// Reads a cube-map description file. Returns a new cube-map texture, or
// null after logging the problem (every face image loaded so far is freed).
Texture *load_cubemap(const char *path);

// A new cube map from six square 2D textures of one size, in face order.
// Returns null after logging when a face is missing, not square, not 2D or
// of another size than the first. The result is not registered.
Texture *make_cube_map(Texture **faces);

// The normalisation cube map (32 pixels a side), built on first use.
Texture *get_normal_cube();
// Replaces the normalisation cube map with a freshly built one and returns
// it: each texel holds its own direction, normalised, as a colour
// (0.5 x + 0.5, 0.5 y + 0.5, 0.5 z + 0.5).
Texture *create_normal_cube_map();

// The placeholder image of w by h pixels: eight horizontal bands (bands of
// one row below 8 rows), alternately 0 and 0x00FF0000, starting with 0.
// The image is cached and regenerated only when the size changes; the
// reference stays valid until the next call.
const Buffer<unsigned int> &gen_undef_image(int w, int h);

#endif  // QUELMAR_TEXMAN_H_
