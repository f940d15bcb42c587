// Image files: PNG, JPEG, TGA and Netpbm, told apart by their contents;
// each input is read a second time under a name ending in ".tga", the way
// TGA files without the footer are read.
#include <stdint.h>

#include "fuzz_input.h"
#include "image/image.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	fuzz_init();
	return 0;
}

namespace {

void load(const char *path)
{
	unsigned long w = 0, h = 0;
	uint32_t *pixels = (uint32_t*)load_image(path, &w, &h);
	if(pixels) {
		// Every pixel the reader claims must be there.
		volatile uint32_t sum = 0;
		for(unsigned long i = 0; i < w * h; i++) {
			sum = sum + pixels[i];
		}
		free_image(pixels);
	}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	load(write_input(data, size));
	load(write_input(data, size, ".tga"));
	return 0;
}
