// Generates the show's images: gen_images OUTPUT_DIR FONT_DIR
// OUTPUT_DIR receives every file; FONT_DIR holds the DejaVu fonts.
// The result depends only on the program and the fonts, never on the time or
// the machine, so the build can cache it.
#include <stdio.h>

#include <string>

#include "images.h"
#include "image_write.h"

int main(int argc, char **argv)
{
	if(argc != 3) {
		fprintf(stderr, "usage: %s OUTPUT_DIR FONT_DIR\n", argv[0]);
		return 1;
	}
	std::string dir = argv[1];
	std::string font_dir = argv[2];
	if(dir.empty() || dir.back() != '/') dir += '/';
	if(font_dir.empty() || font_dir.back() != '/') font_dir += '/';
	if(!make_parent_dirs(dir.c_str())) return 1;

	bool ok = true;
	// Every family runs even after a failure, so one run reports every
	// problem.
	ok = make_title_image(dir, font_dir) && ok;
	ok = make_cel_palette(dir) && ok;
	ok = make_sky_faces(dir) && ok;
	ok = make_stroke_images(dir) && ok;
	ok = make_tunnel_image(dir) && ok;
	ok = make_metal_images(dir) && ok;
	ok = make_credits_images(dir, font_dir) && ok;
	ok = make_backdrops(dir) && ok;
	return ok ? 0 : 1;
}
