// Image files: PNG, JPEG, TGA and PPM, told apart by their contents.
#include <stdint.h>

#include "fuzz_input.h"
#include "image/image.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	fuzz_init();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	unsigned long w = 0, h = 0;
	uint32_t *pixels = (uint32_t*)load_image(write_input(data, size), &w, &h);
	if(pixels) {
		// Every pixel the reader claims must be there.
		volatile uint32_t sum = 0;
		for(unsigned long i = 0; i < w * h; i++) {
			sum = sum + pixels[i];
		}
		free_image(pixels);
	}
	return 0;
}
