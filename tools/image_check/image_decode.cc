// Decodes one image file with the engine's reader and writes its pixels
// as a PAM file (RGB_ALPHA, 8 bits a sample, top row first), so that other
// tools can compare them. A refused file leaves the reader's one line on
// the standard error stream and exits with status 1.
//   image_decode <image file> <output .pam file>
#include <stdint.h>
#include <stdio.h>

#include "image/image.h"

int main(int argc, char **argv)
{
	if(argc != 3) {
		fprintf(stderr, "usage: %s <image file> <output .pam file>\n", argv[0]);
		return 2;
	}
	unsigned long w, h;
	uint32_t *pixels = (uint32_t*)load_image(argv[1], &w, &h);
	if(!pixels) return 1;

	FILE *out = fopen(argv[2], "wb");
	if(!out) {
		fprintf(stderr, "image_decode: could not open %s for writing\n", argv[2]);
		free_image(pixels);
		return 2;
	}
	fprintf(out, "P7\nWIDTH %lu\nHEIGHT %lu\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", w, h);
	for(unsigned long i = 0; i < w * h; i++) {
		uint32_t p = pixels[i];
		unsigned char rgba[4] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8),
			(unsigned char)p, (unsigned char)(p >> 24)};
		fwrite(rgba, 1, 4, out);
	}
	free_image(pixels);
	bool ok = !ferror(out);
	if(fclose(out) != 0 || !ok) {
		fprintf(stderr, "image_decode: could not write %s\n", argv[2]);
		return 2;
	}
	return 0;
}
