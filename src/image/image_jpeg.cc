// JPEG reading through libjpeg: baseline, progressive and arithmetic-coded
// files, whatever segments (JFIF, Exif, XMP, ICC, Photoshop) follow the
// start-of-image marker; grey images are expanded to RGB. CMYK and
// 12-bit files are refused. The library's errors come back here by a long
// jump instead of ending the process, and its messages name the file.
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
	char message[JMSG_LENGTH_MAX];
	char warning[JMSG_LENGTH_MAX];  // the first, printed when the image loads
};

// The library's message is kept for the one refusal line.
void error_exit(j_common_ptr cinfo)
{
	ErrorManager *err = (ErrorManager*)cinfo->err;
	(*cinfo->err->format_message)(cinfo, err->message);
	longjmp(err->jump, 1);
}

// A warning about damaged data is kept: it is printed, naming the file,
// when the image loads anyway, and left out when a refusal follows.
void output_message(j_common_ptr cinfo)
{
	ErrorManager *err = (ErrorManager*)cinfo->err;
	if(!err->warning[0]) (*cinfo->err->format_message)(cinfo, err->warning);
}

}  // namespace

bool check_jpeg(FILE *fp)
{
	// The start-of-image marker and the start of the next marker; what
	// segment comes first (JFIF, Exif, a table) varies between writers.
	unsigned char head[3];
	rewind(fp);
	if(fread(head, 1, sizeof head, fp) != sizeof head) return false;
	return head[0] == 0xff && head[1] == 0xd8 && head[2] == 0xff;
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
	err.pub.output_message = output_message;
	err.message[0] = err.warning[0] = 0;
	if(setjmp(err.jump)) {
		image_refuse(fname, "could not read jpeg file: %s", err.message);
		jpeg_destroy_decompress(&cinfo);
		free(row);
		free(pixels);
		return 0;
	}

	jpeg_create_decompress(&cinfo);
	rewind(fp);
	jpeg_stdio_src(&cinfo, fp);
	jpeg_read_header(&cinfo, TRUE);
	if(cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
		image_refuse(fname, "CMYK jpeg images are not supported");
		jpeg_destroy_decompress(&cinfo);
		return 0;
	}
	if(cinfo.data_precision != 8) {
		image_refuse(fname, "%d-bit jpeg images are not supported (only 8-bit)",
				cinfo.data_precision);
		jpeg_destroy_decompress(&cinfo);
		return 0;
	}
	cinfo.out_color_space = JCS_RGB;

	pixels = alloc_image_pixels(fname, cinfo.image_width, cinfo.image_height, false);
	if(!pixels) {
		jpeg_destroy_decompress(&cinfo);
		return 0;
	}
	jpeg_start_decompress(&cinfo);
	row = (JSAMPLE*)malloc((size_t)cinfo.output_width * cinfo.output_components);
	if(!row) {
		image_refuse(fname, "malloc failed");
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
	if(err.warning[0]) fprintf(stderr, "Image loading warning: %s: %s\n", fname, err.warning);
	return pixels;
}

int save_jpeg(FILE *, const char *, const uint32_t *, unsigned long, unsigned long)
{
	fprintf(stderr, "saving jpeg files is not implemented yet\n");
	return -1;
}
