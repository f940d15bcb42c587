// PNG reading through libpng. Only 8- and 16-bit RGB and RGBA images are
// accepted (16-bit channels are reduced to 8 bits); grey and palette images
// are refused.
#include <png.h>
#include <stdlib.h>

#include "image/image_formats.h"

namespace {

const int sig_len = 8;

}  // namespace

bool check_png(FILE *fp)
{
	unsigned char sig[sig_len];
	rewind(fp);
	if(fread(sig, 1, sig_len, fp) != (size_t)sig_len) return false;
	return png_sig_cmp(sig, 0, sig_len) == 0;
}

uint32_t *load_png(FILE *fp, const char *fname, unsigned long *xsz, unsigned long *ysz)
{
	if(fseek(fp, sig_len, SEEK_SET) != 0) return 0;

	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, 0, 0, 0);
	if(!png) return 0;
	png_infop info = png_create_info_struct(png);
	if(!info) {
		png_destroy_read_struct(&png, 0, 0);
		return 0;
	}

	// Everything freed after a libpng error must survive the long jump.
	uint32_t *volatile pixels = 0;
	png_bytep *volatile rows = 0;
	if(setjmp(png_jmpbuf(png))) {
		fprintf(stderr, "Image loading error: %s: could not read png file\n", fname);
		free(rows);
		free(pixels);
		png_destroy_read_struct(&png, &info, 0);
		return 0;
	}

	png_init_io(png, fp);
	png_set_sig_bytes(png, sig_len);
	png_read_info(png, info);

	png_uint_32 width = png_get_image_width(png, info);
	png_uint_32 height = png_get_image_height(png, info);
	int color_type = png_get_color_type(png, info);
	if(color_type != PNG_COLOR_TYPE_RGB && color_type != PNG_COLOR_TYPE_RGB_ALPHA) {
		fprintf(stderr, "Image loading error: %s: only RGB and RGBA png images are supported\n",
				fname);
		png_destroy_read_struct(&png, &info, 0);
		return 0;
	}

	// Rows arrive as B, G, R, A bytes: 0xAARRGGBB words in memory on a
	// little-endian machine. RGB rows get an opaque alpha byte added.
	png_set_strip_16(png);
	png_set_bgr(png);
	if(color_type == PNG_COLOR_TYPE_RGB) {
		png_set_filler(png, 0xff, PNG_FILLER_AFTER);
	}
	png_set_interlace_handling(png);
	png_read_update_info(png, info);

	pixels = alloc_image_pixels(fname, width, height, false);
	rows = pixels ? (png_bytep*)malloc(height * sizeof *rows) : 0;
	if(!rows) {
		free(pixels);
		png_destroy_read_struct(&png, &info, 0);
		return 0;
	}
	for(png_uint_32 i = 0; i < height; i++) {
		rows[i] = (png_bytep)(pixels + (size_t)i * width);
	}
	png_read_image(png, rows);
	png_read_end(png, 0);

	free(rows);
	png_destroy_read_struct(&png, &info, 0);
	*xsz = width;
	*ysz = height;
	return pixels;
}

int save_png(FILE *, const char *, const uint32_t *, unsigned long, unsigned long)
{
	fprintf(stderr, "saving png files is not implemented yet\n");
	return -1;
}
