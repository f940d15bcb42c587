/*
 * Writes 0xAARRGGBB pixel buffers to image files with libpng and libjpeg, first creating any
 * missing parent directories. Each writer opens the file and sets up its library, then repacks one
 * row at a time into the byte order the library takes, reusing a single row buffer. Failures print
 * the path to stderr and return false. Success also depends on fclose, so write errors that fclose
 * reports still count as failures.
 */
#include "image_write.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

bool make_parent_dirs(const char *path)
{
	std::string p = path;
	// The loop starts at 1, so the leading '/' of an absolute path never asks for an empty
	// directory. Each later '/' creates the prefix before it, so "out/img/a.png" creates "out" and
	// then "out/img". EEXIST is accepted, so existing directories pass.
	for(size_t i = 1; i < p.size(); i++) {
		if(p[i] != '/') continue;
		std::string dir = p.substr(0, i);
		if(mkdir(dir.c_str(), 0755) == -1 && errno != EEXIST) {
			fprintf(stderr, "%s: cannot create directory %s: %s\n", path, dir.c_str(), strerror(errno));
			return false;
		}
	}
	return true;
}

bool write_png(const char *path, int width, int height, const uint32_t *pixels, bool alpha)
{
	if(!make_parent_dirs(path)) return false;
	FILE *fp = fopen(path, "wb");
	if(!fp) {
		fprintf(stderr, "%s: cannot open for writing: %s\n", path, strerror(errno));
		return false;
	}
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, 0, 0, 0);
	png_infop info = png ? png_create_info_struct(png) : 0;
	// libpng longjmps back here on errors in the later png_ calls, so this single branch frees the
	// structs and closes the file for setup and write failures alike.
	if(!png || !info || setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		fclose(fp);
		fprintf(stderr, "%s: libpng failed to write the image\n", path);
		return false;
	}
	png_init_io(png, fp);
	// 8 bits per channel; with alpha the pixels are written as RGBA, otherwise as RGB.
	png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
			PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);

	int channels = alpha ? 4 : 3;
	std::vector<unsigned char> row(width * channels);
	for(int y = 0; y < height; y++) {
		const uint32_t *src = pixels + (size_t)y * width;
		for(int x = 0; x < width; x++) {
			unsigned char *dst = &row[x * channels];
			// Red comes from bits 16 to 23, green from 8 to 15 and blue from 0 to 7. Alpha, the
			// top byte, is written only when alpha is true.
			dst[0] = (src[x] >> 16) & 0xff;
			dst[1] = (src[x] >> 8) & 0xff;
			dst[2] = src[x] & 0xff;
			if(alpha) dst[3] = src[x] >> 24;
		}
		png_write_row(png, row.data());
	}
	png_write_end(png, info);
	png_destroy_write_struct(&png, &info);
	return fclose(fp) == 0;
}

bool write_jpeg(const char *path, int width, int height, const uint32_t *pixels, int quality)
{
	if(!make_parent_dirs(path)) return false;
	FILE *fp = fopen(path, "wb");
	if(!fp) {
		fprintf(stderr, "%s: cannot open for writing: %s\n", path, strerror(errno));
		return false;
	}
	jpeg_compress_struct cinfo;
	jpeg_error_mgr jerr;
	// With the standard error manager, libjpeg's fatal errors go to its default error_exit rather
	// than back to this function.
	cinfo.err = jpeg_std_error(&jerr);
	jpeg_create_compress(&cinfo);
	jpeg_stdio_dest(&cinfo, fp);
	cinfo.image_width = width;
	cinfo.image_height = height;
	cinfo.input_components = 3;
	cinfo.in_color_space = JCS_RGB;
	// jpeg_set_defaults reads in_color_space, so that must be set first, and the quality is set
	// after the defaults so they do not overwrite it.
	jpeg_set_defaults(&cinfo);
	cinfo.write_JFIF_header = TRUE;
	jpeg_set_quality(&cinfo, quality, TRUE);
	jpeg_start_compress(&cinfo, TRUE);

	std::vector<unsigned char> row(width * 3);
	// Each jpeg_write_scanlines call advances next_scanline by one. The alpha byte is dropped,
	// since the input has 3 components.
	while(cinfo.next_scanline < cinfo.image_height) {
		const uint32_t *src = pixels + (size_t)cinfo.next_scanline * width;
		for(int x = 0; x < width; x++) {
			row[x * 3] = (src[x] >> 16) & 0xff;
			row[x * 3 + 1] = (src[x] >> 8) & 0xff;
			row[x * 3 + 2] = src[x] & 0xff;
		}
		JSAMPROW rows[1] = {row.data()};
		jpeg_write_scanlines(&cinfo, rows, 1);
	}
	jpeg_finish_compress(&cinfo);
	jpeg_destroy_compress(&cinfo);
	return fclose(fp) == 0;
}
