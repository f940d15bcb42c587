/*
 * Pixel predicates that part tests use to judge frames, and keep_frame, which writes a frame to a
 * PPM file when VENDRA_TEST_FRAMES names a directory.
 */
#include "part_driver.h"

#include <stdlib.h>

#include <string>
#include <vector>

#include "image/image.h"

bool lit(uint32_t c) { return red(c) + green(c) + blue(c) > 24; }

bool placeholder_red(uint32_t c) { return red(c) > 120 && green(c) < 60 && blue(c) < 60; }

void keep_frame(const FramePixels &fp, const char *name)
{
	const char *dir = getenv("VENDRA_TEST_FRAMES");
	if(!dir) return;
	std::vector<uint32_t> top_first(fp.argb.size());
	for(int y = 0; y < fp.height; y++) {
		for(int x = 0; x < fp.width; x++) {
			// fp.rgb already flips the rows, so this copy is top row first, with alpha forced to
			// opaque.
			top_first[y * fp.width + x] = 0xff000000 | fp.rgb(x, y);
		}
	}
	std::string fname = std::string(dir) + "/" + name + ".ppm";
	save_image(fname.c_str(), top_first.data(), fp.width, fp.height, IMG_FMT_PPM);
}
