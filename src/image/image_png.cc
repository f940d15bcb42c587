// PNG reading through libpng. Every colour type and depth is expanded to
// 8-bit B, G, R, A by libpng's own transformations: palettes and grey to
// RGB, low bit depths to 8 bits, a transparency key to an alpha channel,
// 16-bit channels reduced to their high bytes.
#include <png.h>
#include <stdio.h>
#include <stdlib.h>

#include "image/image_formats.h"

namespace {

const int sig_len = 8;

// libpng's error becomes the refusal's reason; its first warning is
// printed, naming the file, when the image loads all the same.
struct ReadContext {
	char message[256];
	char warning[256];
};

void png_error_fn(png_structp png, png_const_charp msg)
{
	ReadContext *ctx = (ReadContext*)png_get_error_ptr(png);
	snprintf(ctx->message, sizeof ctx->message, "%s", msg);
	png_longjmp(png, 1);
}

void png_warning_fn(png_structp png, png_const_charp msg)
{
	ReadContext *ctx = (ReadContext*)png_get_error_ptr(png);
	if(!ctx->warning[0]) snprintf(ctx->warning, sizeof ctx->warning, "%s", msg);
}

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
	if(fseek(fp, sig_len, SEEK_SET) != 0) {
		image_refuse(fname, "could not seek in the file");
		return 0;
	}

	ReadContext ctx = {{0}, {0}};
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, png_error_fn,
			png_warning_fn);
	if(!png) {
		image_refuse(fname, "could not set up the png reader");
		return 0;
	}
	png_infop info = png_create_info_struct(png);
	if(!info) {
		image_refuse(fname, "could not set up the png reader");
		png_destroy_read_struct(&png, 0, 0);
		return 0;
	}

	// Everything freed after a libpng error must survive the long jump.
	uint32_t *volatile pixels = 0;
	png_bytep *volatile rows = 0;
	if(setjmp(png_jmpbuf(png))) {
		image_refuse(fname, "could not read png file: %s", ctx.message);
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

	// Rows arrive as B, G, R, A bytes: 0xAARRGGBB words in memory on a
	// little-endian machine. Images without alpha get an opaque alpha byte.
	png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
	png_set_strip_16(png);
	png_set_gray_to_rgb(png);
	png_set_bgr(png);
	if(!(color_type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS)) {
		png_set_filler(png, 0xff, PNG_FILLER_AFTER);
	}
	png_set_interlace_handling(png);
	png_read_update_info(png, info);
	if(png_get_rowbytes(png, info) != (png_size_t)width * 4) {
		image_refuse(fname, "png colour type %d with %d-bit samples did not expand to 32-bit pixels",
				color_type, png_get_bit_depth(png, info));
		png_destroy_read_struct(&png, &info, 0);
		return 0;
	}

	pixels = alloc_image_pixels(fname, width, height, false);
	rows = pixels ? (png_bytep*)malloc(height * sizeof *rows) : 0;
	if(!rows) {
		if(pixels) image_refuse(fname, "malloc failed");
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
	if(ctx.warning[0]) fprintf(stderr, "Image loading warning: %s: %s\n", fname, ctx.warning);
	*xsz = width;
	*ysz = height;
	return pixels;
}

int save_png(FILE *, const char *, const uint32_t *, unsigned long, unsigned long)
{
	fprintf(stderr, "saving png files is not implemented yet\n");
	return -1;
}
