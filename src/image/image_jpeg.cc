// JPEG (JFIF) reading through libjpeg. The library's errors come back here
// by a long jump instead of ending the process.
#include <setjmp.h>
#include <stdio.h>  // jpeglib.h needs FILE
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>

#include "image/image_formats.h"

namespace {

struct ErrorManager {
	jpeg_error_mgr pub;  // first, so that the library's pointer is ours
	jmp_buf jump;
};

void error_exit(j_common_ptr cinfo)
{
	ErrorManager *err = (ErrorManager*)cinfo->err;
	(*cinfo->err->output_message)(cinfo);
	longjmp(err->jump, 1);
}

}  // namespace

bool check_jpeg(FILE *fp)
{
	// SOI followed by an APP0 marker holding the "JFIF" identifier; byte 6
	// (the 'J') is not examined.
	unsigned char head[10];
	rewind(fp);
	if(fread(head, 1, sizeof head, fp) != sizeof head) return false;
	return head[0] == 0xff && head[1] == 0xd8 && head[2] == 0xff && head[3] == 0xe0 &&
		head[7] == 'F' && head[8] == 'I' && head[9] == 'F';
}

uint32_t *load_jpeg(FILE *fp, const char *fname, unsigned long *xsz, unsigned long *ysz)
{
	jpeg_decompress_struct cinfo;
	ErrorManager err;
	// Freed after a library error, so it must survive the long jump.
	uint32_t *volatile pixels = 0;
	JSAMPLE *volatile row = 0;

	cinfo.err = jpeg_std_error(&err.pub);
	err.pub.error_exit = error_exit;
	if(setjmp(err.jump)) {
		fprintf(stderr, "Image loading error: %s: could not read jpeg file\n", fname);
		jpeg_destroy_decompress(&cinfo);
		free(row);
		free(pixels);
		return 0;
	}

	jpeg_create_decompress(&cinfo);
	rewind(fp);
	jpeg_stdio_src(&cinfo, fp);
	jpeg_read_header(&cinfo, TRUE);
	cinfo.out_color_space = JCS_RGB;

	pixels = alloc_image_pixels(fname, cinfo.image_width, cinfo.image_height, false);
	if(!pixels) {
		jpeg_destroy_decompress(&cinfo);
		return 0;
	}
	jpeg_start_decompress(&cinfo);
	row = (JSAMPLE*)malloc((size_t)cinfo.output_width * cinfo.output_components);
	if(!row) {
		fprintf(stderr, "Image loading error: %s: malloc failed\n", fname);
		jpeg_destroy_decompress(&cinfo);
		free(pixels);
		return 0;
	}

	uint32_t *dst = pixels;
	while(cinfo.output_scanline < cinfo.output_height) {
		JSAMPROW rowptr = row;
		jpeg_read_scanlines(&cinfo, &rowptr, 1);
		const JSAMPLE *src = row;
		for(JDIMENSION i = 0; i < cinfo.output_width; i++) {
			*dst++ = 0xff000000 | ((uint32_t)src[0] << 16) | ((uint32_t)src[1] << 8) | src[2];
			src += 3;
		}
	}

	*xsz = cinfo.output_width;
	*ysz = cinfo.output_height;
	jpeg_finish_decompress(&cinfo);
	jpeg_destroy_decompress(&cinfo);
	free(row);
	return pixels;
}

int save_jpeg(FILE *, const char *, const uint32_t *, unsigned long, unsigned long)
{
	fprintf(stderr, "saving jpeg files is not implemented yet\n");
	return -1;
}
