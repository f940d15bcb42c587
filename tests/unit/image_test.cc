/*
 * Drives load_image and save_image through TGA, netpbm, PNG and JPEG files. The files are built
 * byte by byte or written with libpng and libjpeg, saved to scratch paths, and then loaded through
 * load, which captures stderr and copies the pixels out. Pixels are compared as 32-bit values
 * holding alpha, red, green and blue from the high byte down; an RGB PNG pixel of 11 22 33, for
 * example, loads as 0xff112233. Failures are expected to print one stderr line that starts with
 * "Image loading error:", the path and the reason.
 */
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include "image/image.h"
#include "scratch_path.h"

namespace {

using Pixels = std::vector<uint32_t>;
using Bytes = std::vector<unsigned char>;

std::string temp_path(const std::string &name)
{
	return scratch_path("image_test", name);
}

void write_bytes(const std::string &path, const Bytes &bytes)
{
	FILE *fp = fopen(path.c_str(), "wb");
	ASSERT_TRUE(fp);
	fwrite(bytes.data(), 1, bytes.size(), fp);
	fclose(fp);
}

// Returns an empty vector when the file cannot be opened. Otherwise it collects the file one byte
// at a time until EOF.
Bytes read_bytes(const std::string &path)
{
	Bytes bytes;
	FILE *fp = fopen(path.c_str(), "rb");
	if(!fp) return bytes;
	int c;
	while((c = fgetc(fp)) != EOF) bytes.push_back((unsigned char)c);
	fclose(fp);
	return bytes;
}

// Loads an image, copying the pixels out; ok is false when loading failed.
struct Loaded {
	bool ok = false;
	unsigned long w = 0, h = 0;
	Pixels pix;
	std::string err;  // what the library printed on stderr
};

// Stderr is captured only around load_image, so err holds exactly what the loader printed. The w *
// h pixels are copied before free_image hands the buffer back, so the result owns its own data.
Loaded load(const std::string &path)
{
	Loaded res;
	testing::internal::CaptureStderr();
	uint32_t *pix = (uint32_t*)load_image(path.c_str(), &res.w, &res.h);
	res.err = testing::internal::GetCapturedStderr();
	if(pix) {
		res.ok = true;
		res.pix.assign(pix, pix + res.w * res.h);
		free_image(pix);
	}
	return res;
}

// A string literal with the zero bytes inside it.
template <size_t N>
std::string lit(const char (&s)[N])
{
	// N - 1 drops the literal's terminating zero. Building the string from a bare char pointer
	// would instead stop at the first embedded zero byte.
	return std::string(s, N - 1);
}

void put16(Bytes &b, unsigned v)
{
	// Writes the value low byte first, as every TGA header field is stored. For example, 0x0102
	// becomes 02 01.
	b.push_back(v & 0xff);
	b.push_back((v >> 8) & 0xff);
}

// A colour map for make_tga: its first index, entry size and entries.
struct ColorMap {
	// A bits value of 0 means the file has no colour map.
	unsigned first = 0;
	int bits = 0;
	Bytes entries;
};

// A TGA file of the given header fields, colour map and pixel bytes, with
// the TGA 2.0 footer when asked.
Bytes make_tga(int img_type, unsigned w, unsigned h, int bpp, int desc, const Bytes &data,
		bool footer = true, const ColorMap &cmap = ColorMap())
{
	// The entry count is the byte count over bytes per entry, with (bits + 7) / 8 rounding up. So
	// 24 bits give 3 bytes and 15 or 16 give 2; map24's 12 bytes hold 4 entries.
	unsigned cmap_len = cmap.bits ? cmap.entries.size() / ((cmap.bits + 7) / 8) : 0;
	// The header holds the ID length (always 0 here), the colour-map type (1 only when a map is
	// given) and the image type. Together with the fields below it comes to 18 bytes.
	Bytes b = {0, (unsigned char)(cmap.bits ? 1 : 0), (unsigned char)img_type};
	put16(b, cmap.first);
	put16(b, cmap_len);
	b.push_back((unsigned char)cmap.bits);
	// The x and y origin fields stay zero. Orientation is carried by the descriptor byte instead.
	put16(b, 0);
	put16(b, 0);
	put16(b, w);
	put16(b, h);
	b.push_back((unsigned char)bpp);
	b.push_back((unsigned char)desc);
	b.insert(b.end(), cmap.entries.begin(), cmap.entries.end());
	b.insert(b.end(), data.begin(), data.end());
	if(footer) {
		// The footer's 8 zero bytes are the extension and developer offsets. sizeof includes the
		// signature's terminating zero, so the footer is 26 bytes.
		b.insert(b.end(), 8, 0);
		const char sig[] = "TRUEVISION-XFILE.";
		b.insert(b.end(), sig, sig + sizeof sig);
	}
	return b;
}

// A 3 x 2 image whose alphas run from 0 through 0x7f to 0xff, so any dropped or forced alpha shows
// in the comparison.
const Pixels test_pixels = {
	0x80ff0000, 0xff00ff00, 0x000000ff,
	0x40123456, 0xffabcdef, 0x7f000000,
};

Pixels with_alpha(Pixels pix, uint32_t alpha)
{
	// Keeps red, green and blue, and puts the given value in the alpha byte.
	for(uint32_t &p : pix) p = (p & 0xffffff) | alpha;
	return pix;
}

Pixels flipped(const Pixels &pix, unsigned long w, unsigned long h)
{
	Pixels out(pix.size());
	for(unsigned long y = 0; y < h; y++) {
		// Row y of the input becomes row h - 1 - y of the output.
		memcpy(&out[(h - 1 - y) * w], &pix[y * w], w * sizeof(uint32_t));
	}
	return out;
}

TEST(ImageTga, RoundTripWithSaveFlags)
{
	struct Case {
		unsigned int flags;
		bool keeps_alpha;
		bool upside_down;
	} cases[] = {
		{0, false, false},
		{IMG_SAVE_ALPHA, true, false},
		{IMG_SAVE_INVERT, false, true},
		{IMG_SAVE_ALPHA | IMG_SAVE_INVERT, true, true},
	};
	std::string path = temp_path("round.tga");
	for(const Case &c : cases) {
		SCOPED_TRACE(c.flags);
		// The save flags are global state. They are reset right after saving so that loading here,
		// and later tests, run with the default.
		set_image_save_flags(c.flags);
		ASSERT_EQ(save_image(path.c_str(), (void*)test_pixels.data(), 3, 2, IMG_FMT_TGA), 0);
		set_image_save_flags(0);

		Loaded img = load(path);
		ASSERT_TRUE(img.ok);
		EXPECT_EQ(img.w, 3u);
		EXPECT_EQ(img.h, 2u);
		// Without IMG_SAVE_ALPHA the file keeps no alpha and every pixel loads as opaque.
		// IMG_SAVE_INVERT makes the rows come back in reverse order.
		Pixels expect = c.keeps_alpha ? test_pixels : with_alpha(test_pixels, 0xff000000);
		if(c.upside_down) expect = flipped(expect, 3, 2);
		EXPECT_EQ(img.pix, expect);
	}
	remove(path.c_str());
}

TEST(ImageTga, BottomFirstFileLoadsTopFirst)
{
	// Two rows, bottom row (blue) first in the file; 24-bit pixels.
	Bytes data = {0xff, 0, 0, 0xff, 0, 0, 0, 0, 0xff, 0, 0, 0xff};
	std::string path = temp_path("bottom.tga");
	// Descriptor 0 means the bottom row comes first. Pixels are stored as B, G, R, so ff 00 00 is
	// blue and 00 00 ff is red; after loading, red is the array's first row.
	write_bytes(path, make_tga(2, 2, 2, 24, 0, data));
	Loaded img = load(path);
	ASSERT_TRUE(img.ok);
	EXPECT_EQ(img.pix, (Pixels{0xffff0000, 0xffff0000, 0xff0000ff, 0xff0000ff}));
	remove(path.c_str());
}

TEST(ImageTga, TruncatedPixelsAreTransparentBlack)
{
	// 3 of 8 pixels before the footer, bottom row first.
	Bytes data = {1, 2, 3, 0xff, 4, 5, 6, 0x80, 7, 8, 9, 0x10};
	std::string path = temp_path("short.tga");
	// Descriptor 0x08 declares 8 alpha bits in a 4 x 2 image. The three pixels fill the start of
	// the bottom row, which is array indices 4 to 6, and the rest stay zero. The footer's bytes
	// are not taken as pixel data. For example, 1, 2, 3, 0xff loads as 0xff030201.
	write_bytes(path, make_tga(2, 4, 2, 32, 0x08, data));
	Loaded img = load(path);
	ASSERT_TRUE(img.ok);
	EXPECT_EQ(img.pix, (Pixels{0, 0, 0, 0, 0xff030201, 0x80060504, 0x10090807, 0}));
	// A short file is reported on stderr with its path, yet the load still succeeds.
	EXPECT_NE(img.err.find(path), std::string::npos) << img.err;
	remove(path.c_str());
}

TEST(ImageTga, EveryKindAndOrigin)
{
	// 2 x 2 images; the pixels as the array holds them, top row first.
	const Pixels quad = {0xff0000ff, 0xffff0000, 0xff00ff00, 0xffffffff};
	const Bytes bottom_rows = {0, 0xff, 0, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0xff};  // B, G, R
	ColorMap map24;
	map24.first = 2;  // indices start at 2
	map24.bits = 24;
	// With the first index at 2, index 2 selects entry 0 (blue), 3 green, 4 red and 5 white. That
	// is why the indices 4, 3, 2, 5 load as red, green, blue, white.
	map24.entries = {0xff, 0, 0, 0, 0xff, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
	ColorMap map16;
	map16.bits = 16;
	// These 16-bit entries hold 5 bits per channel with blue lowest: 0x001f, 0x03e0, 0x7c00 and
	// 0x7fff.
	map16.entries = {0x1f, 0, 0xe0, 0x03, 0x00, 0x7c, 0xff, 0x7f};  // blue, green, red, white
	struct Case {
		const char *name;
		Bytes file;
		Pixels expect;
	} cases[] = {
		{"raw, bottom row first", make_tga(2, 2, 2, 24, 0, bottom_rows), quad},
		{"no footer, named .tga", make_tga(2, 2, 2, 24, 0, bottom_rows, false), quad},
		{"right to left", make_tga(2, 2, 2, 24, 0x10, bottom_rows),
			{0xffff0000, 0xff0000ff, 0xffffffff, 0xff00ff00}},
		{"top right first", make_tga(2, 2, 2, 24, 0x30, bottom_rows),
			{0xffffffff, 0xff00ff00, 0xffff0000, 0xff0000ff}},
		// A repeat packet of 3 runs on into the next row, then a raw one.
		{"run-length true colour", make_tga(10, 2, 2, 32, 0x28,
			{0x82, 1, 2, 3, 0x80, 0x00, 9, 8, 7, 0x40}, false),
			{0x80030201, 0x80030201, 0x80030201, 0x40070809}},
		{"colour-mapped", make_tga(1, 2, 2, 8, 0x20, {4, 3, 2, 5}, false, map24),
			{0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff}},
		{"run-length colour-mapped, 16-bit map", make_tga(9, 2, 2, 8, 0x20,
			{0x81, 2, 0x01, 0, 3}, false, map16),
			{0xffff0000, 0xffff0000, 0xff0000ff, 0xffffffff}},
		{"grey", make_tga(3, 2, 2, 8, 0x20, {0, 0x40, 0x80, 0xff}, false),
			{0xff000000, 0xff404040, 0xff808080, 0xffffffff}},
		{"run-length grey with alpha", make_tga(11, 2, 2, 16, 0x28, {0x83, 0x40, 0x80}, false),
			{0x80404040, 0x80404040, 0x80404040, 0x80404040}},
		// 5 bits a channel; the attribute bit is alpha when the image has
		// one, unless no pixel sets it.
		{"16-bit with alpha", make_tga(2, 2, 1, 16, 0x21, {0x00, 0xfc, 0x1f, 0x00}, false),
			{0xffff0000, 0x000000ff}},
		{"16-bit, attribute bit unused", make_tga(2, 2, 1, 16, 0x21, {0x00, 0x7c, 0x1f, 0x00}, false),
			{0xffff0000, 0xff0000ff}},
	};
	// Descriptor bit 0x10 flips columns and 0x20 puts the top row first. In the run-length
	// colour-mapped case, 0x81 repeats index 2 (red) twice, then 0x01 is a raw packet of two
	// indices, 0 and 3, giving blue and white. In the 16-bit cases 0xfc00 has the top bit and red
	// set, while 0x001f is blue with the bit clear.
	for(const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::string path = temp_path("kind.tga");
		write_bytes(path, c.file);
		Loaded img = load(path);
		ASSERT_TRUE(img.ok) << img.err;
		EXPECT_EQ(img.w, 2u);
		EXPECT_EQ(img.pix, c.expect);
		remove(path.c_str());
	}
}

TEST(ImageTga, Refusals)
{
	struct Case {
		const char *name;
		Bytes file;
		const char *message;
	} cases[] = {
		{"nofooter.img", make_tga(2, 1, 1, 24, 0x20, {1, 2, 3}, false),
			"not an image of a known format"},
		{"huffman.tga", make_tga(32, 1, 1, 24, 0x20, {1, 2, 3}), "unknown image type"},
		{"nomap.tga", make_tga(1, 1, 1, 8, 0x20, {0}), "without a usable colour map"},
		{"8bit.tga", make_tga(2, 1, 1, 8, 0x20, {1}), "other than 15, 16, 24 or 32 bits"},
		{"huge.tga", make_tga(2, 65535, 65535, 32, 0x28, {1, 2, 3, 4}), "too large"},
		{"empty.tga", make_tga(2, 0, 5, 24, 0x20, {}), "empty"},
		{"header.tga", Bytes{0, 0, 2, 0, 0}, "ends inside the tga header"},
	};
	for(const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::string path = temp_path(c.name);
		write_bytes(path, c.file);
		Loaded img = load(path);
		EXPECT_FALSE(img.ok);
		EXPECT_NE(img.err.find(c.message), std::string::npos) << img.err;
		EXPECT_NE(img.err.find("Image loading error: " + path + ": "), std::string::npos) << img.err;
		// Exactly one newline means the failure is reported in a single line, with no further
		// messages from inner layers.
		EXPECT_EQ(std::count(img.err.begin(), img.err.end(), '\n'), 1) << img.err;
		remove(path.c_str());
	}
}

TEST(ImagePpm, RoundTripIsOpaque)
{
	std::string path = temp_path("round.ppm");
	ASSERT_EQ(save_image(path.c_str(), (void*)test_pixels.data(), 3, 2, IMG_FMT_PPM), 0);
	Bytes bytes = read_bytes(path);
	// The writer always emits this fixed comment line. Its maxval of 255 means one byte per
	// sample.
	std::string head = "P6\n# quelmar PPM file writer\n3 2\n255\n";
	ASSERT_GE(bytes.size(), head.size());
	EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + head.size()), head);
	// The raster is 3 bytes per pixel for 6 pixels, so 18 bytes, and alpha is not stored. The
	// pixels therefore load back opaque.
	EXPECT_EQ(bytes.size(), head.size() + 3 * 6);

	Loaded img = load(path);
	ASSERT_TRUE(img.ok);
	EXPECT_EQ(img.w, 3u);
	EXPECT_EQ(img.h, 2u);
	EXPECT_EQ(img.pix, with_alpha(test_pixels, 0xff000000));
	remove(path.c_str());
}

TEST(ImagePpm, AsciiBinaryGreyBitmapAndSixteenBit)
{
	// Samples are scaled from maxval to 255, so 15 in the P2 case and 0x03ff at maxval 1023 both
	// become 255. With a maxval above 255, each sample takes two bytes, high byte first: ff ff 00
	// 00 80 00 gives ff, 00, 80. In P1 and P4, 1 is black and 0 is white, and P4 packs the bits
	// from the top bit down, so 0x40 reads as white then black.
	struct Case {
		const char *name;
		std::string file;
		Pixels expect;  // 2 x 1 pixels
	} cases[] = {
		{"P3", "P3\n# ascii\n2 1\n255\n255 0 10\n0 128 255\n", {0xffff000a, 0xff0080ff}},
		{"P2, max 15", "P2 2 1 15 0 15", {0xff000000, 0xffffffff}},
		{"P5", lit("P5\n2 1\n255\n\x10\x80"), {0xff101010, 0xff808080}},
		{"P5, 16 bits", lit("P5\n2 1\n65535\n\xff\xff\x80\x00"),
			{0xffffffff, 0xff808080}},
		{"P6, 16 bits", lit("P6\n2 1\n65535\n\xff\xff\0\0\x80\0\0\0\0\0\xff\xff"),
			{0xffff0080, 0xff0000ff}},
		{"P6, max 1023", lit("P6\n2 1\n1023\n\x03\xff\0\0\0\0\0\0\0\0\x03\xff"),
			{0xffff0000, 0xff0000ff}},
		{"P1, digits run together", "P1\n2 1\n10", {0xff000000, 0xffffffff}},
		{"P4", lit("P4\n2 1\n\x40"), {0xffffffff, 0xff000000}},
	};
	for(const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::string path = temp_path("netpbm");
		write_bytes(path, Bytes(c.file.begin(), c.file.end()));
		Loaded img = load(path);
		ASSERT_TRUE(img.ok) << img.err;
		EXPECT_EQ(img.w, 2u);
		EXPECT_EQ(img.h, 1u);
		EXPECT_EQ(img.pix, c.expect);
		remove(path.c_str());
	}
}

TEST(ImagePpm, HeaderParsing)
{
	struct Case {
		const char *name;
		std::string file;
		bool ok;
		const char *message;
	} cases[] = {
		// Comments between tokens; the raster starts after exactly one
		// white-space character, even when its first byte is white space.
		{"comment.ppm", "P6 # made by hand\n1\n# height\n1 255\n\n\x01\x02", true, ""},
		{"maxval.ppm", "P6\n1 1\n65536\n",
			false, "load_ppm: invalid or unsupported max value: 65536"},
		{"maxval0.pgm", "P5\n1 1\n0\n\1", false, "load_ppm: invalid or unsupported max value: 0"},
		{"ascii.ppm", "P3\n1 1\n255\n10 1 x\n", false, "load_ppm: invalid sample"},
		{"width.ppm", "P6\nx 1\n255\n...", false, "load_ppm: invalid width: x"},
		{"height.ppm", "P6\n1 -1\n255\n...", false, "load_ppm: invalid height: -1"},
		{"short.ppm", "P6\n2 2\n255\n\1\2\3\4\5\6", false, "load_ppm: EOF while reading pixel data"},
		{"huge.ppm", "P6\n4294967296 4294967296\n255\n", false, "too large"},
		{"huge2.ppm", "P6\n100000 100000\n255\n", false, "too large"},
		{"nosize.ppm", "P6\n", false, "load_ppm: invalid width"},
	};
	for(const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::string path = temp_path(c.name);
		write_bytes(path, Bytes(c.file.begin(), c.file.end()));
		Loaded img = load(path);
		EXPECT_EQ(img.ok, c.ok);
		if(c.ok) {
			// The second newline after 255 is the first sample byte, 0x0a, so the pixel has red
			// 0x0a, green 1 and blue 2.
			EXPECT_EQ(img.pix, (Pixels{0xff0a0102}));
		} else {
			EXPECT_NE(img.err.find(c.message), std::string::npos) << img.err;
			EXPECT_NE(img.err.find(path), std::string::npos) << img.err;
		}
		remove(path.c_str());
	}
}

// Writes a PNG; rows hold the raw sample bytes. A palette image has two
// entries, red and blue; trns is the palette's alpha values, or the
// transparent grey level or RGB colour (8-bit values).
void write_png(const std::string &path, unsigned w, unsigned h, int color_type, int depth,
		const Bytes &data, const Bytes &trns = {})
{
	FILE *fp = fopen(path.c_str(), "wb");
	ASSERT_TRUE(fp);
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, 0, 0, 0);
	png_infop info = png_create_info_struct(png);
	png_init_io(png, fp);
	png_set_IHDR(png, info, w, h, depth, color_type, PNG_INTERLACE_NONE,
			PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_color palette[2] = {{255, 0, 0}, {0, 0, 255}};
	if(color_type == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, 2);
	if(color_type == PNG_COLOR_TYPE_PALETTE && !trns.empty()) {
		png_set_tRNS(png, info, trns.data(), trns.size(), 0);
	} else if(!trns.empty()) {
		png_color_16 key = {};
		key.gray = trns[0];
		if(trns.size() == 3) {
			key.red = trns[0];
			key.green = trns[1];
			key.blue = trns[2];
		}
		png_set_tRNS(png, info, 0, 0, &key);
	}
	png_write_info(png, info);
	size_t row_bytes = data.size() / h;
	for(unsigned y = 0; y < h; y++) {
		png_write_row(png, (png_const_bytep)&data[y * row_bytes]);
	}
	png_write_end(png, info);
	png_destroy_write_struct(&png, &info);
	fclose(fp);
}

// At 1 bit, 0x40 holds the palette indices 0 and 1, and trns gives entry 0 an alpha of 0x80 while
// entry 1 stays opaque. At 4 bits, 0x1f holds the levels 1 and 15, which scale to 0x11 and 0xff;
// trns makes level 15 fully transparent.
TEST(ImagePng, EveryColourTypeAndDepth)
{
	struct Case {
		const char *name;
		int color_type, depth;
		Bytes data;  // 2 x 1 pixels
		Pixels expect;
		Bytes trns = {};
	} cases[] = {
		{"rgb", PNG_COLOR_TYPE_RGB, 8, {0x11, 0x22, 0x33, 0xff, 0x80, 0x00},
			{0xff112233, 0xffff8000}},
		{"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, {0x11, 0x22, 0x33, 0x44, 0xff, 0x80, 0x00, 0x00},
			{0x44112233, 0x00ff8000}},
		// 16-bit channels are reduced to their high bytes.
		{"rgb16", PNG_COLOR_TYPE_RGB, 16,
			{0x11, 0x99, 0x22, 0x99, 0x33, 0x99, 0xff, 0, 0x80, 0, 0, 0}, {0xff112233, 0xffff8000}},
		{"rgb with a transparent colour", PNG_COLOR_TYPE_RGB, 8,
			{0x11, 0x22, 0x33, 0xff, 0x80, 0x00}, {0x00112233, 0xffff8000}, {0x11, 0x22, 0x33}},
		{"palette", PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, {0xffff0000, 0xff0000ff}},
		{"palette of 1 bit with alpha", PNG_COLOR_TYPE_PALETTE, 1, {0x40},
			{0x80ff0000, 0xff0000ff}, {0x80}},
		{"grey", PNG_COLOR_TYPE_GRAY, 8, {0x10, 0x20}, {0xff101010, 0xff202020}},
		{"grey of 1 bit", PNG_COLOR_TYPE_GRAY, 1, {0x80}, {0xffffffff, 0xff000000}},
		{"grey of 4 bits, transparent level", PNG_COLOR_TYPE_GRAY, 4, {0x1f},
			{0xff111111, 0x00ffffff}, {0x0f}},
		{"grey16", PNG_COLOR_TYPE_GRAY, 16, {0x12, 0x34, 0xab, 0xcd}, {0xff121212, 0xffababab}},
		{"grey with alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x10, 0x80, 0x20, 0xff},
			{0x80101010, 0xff202020}},
		{"grey with alpha, 16 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 16,
			{0x10, 0, 0x80, 0, 0x20, 0, 0xff, 0xff}, {0x80101010, 0xff202020}},
	};
	for(const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::string path = temp_path("kind.png");
		write_png(path, 2, 1, c.color_type, c.depth, c.data, c.trns);
		Loaded img = load(path);
		ASSERT_TRUE(img.ok) << img.err;
		EXPECT_EQ(img.w, 2u);
		EXPECT_EQ(img.h, 1u);
		EXPECT_EQ(img.pix, c.expect);
		remove(path.c_str());
	}
}

void put_chunk(Bytes &b, const char *type, const Bytes &data)
{
	// A chunk is a 4-byte big-endian length, the 4-byte type, the data, and then a CRC computed
	// with zlib's crc32 over the type and data but not the length.
	for(int shift = 24; shift >= 0; shift -= 8) b.push_back((data.size() >> shift) & 0xff);
	Bytes body(type, type + 4);
	body.insert(body.end(), data.begin(), data.end());
	b.insert(b.end(), body.begin(), body.end());
	uLong crc = crc32(0, body.data(), body.size());
	for(int shift = 24; shift >= 0; shift -= 8) b.push_back((crc >> shift) & 0xff);
}

TEST(ImagePng, AbsurdSizeAndCorruptDataAreRefused)
{
	// A valid header claiming 20000 x 20000 pixels and no image data.
	Bytes huge = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
	// 0x4e20 is 20000, stored big-endian, followed by bit depth 8 and colour type 2 (RGB). The
	// size alone must cause the refusal, since no pixel data follows.
	put_chunk(huge, "IHDR", {0, 0, 0x4e, 0x20, 0, 0, 0x4e, 0x20, 8, 2, 0, 0, 0});
	put_chunk(huge, "IDAT", {});
	put_chunk(huge, "IEND", {});
	std::string path = temp_path("huge.png");
	write_bytes(path, huge);
	Loaded img = load(path);
	EXPECT_FALSE(img.ok);
	EXPECT_NE(img.err.find("too large"), std::string::npos) << img.err;
	EXPECT_NE(img.err.find(path), std::string::npos) << img.err;

	// A good file cut short inside its image data.
	write_png(path, 2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6});
	Bytes bytes = read_bytes(path);
	// The closing IEND chunk takes 12 bytes with no data, so cutting 20 also removes the last 8
	// bytes before it.
	bytes.resize(bytes.size() - 20);
	write_bytes(path, bytes);
	img = load(path);
	EXPECT_FALSE(img.ok);
	EXPECT_NE(img.err.find(path), std::string::npos) << img.err;
	remove(path.c_str());
}

// How write_jpeg lays out its file.
enum JpegLayout {
	JPEG_JFIF,
	JPEG_EXIF,         // an Exif block first, as cameras write
	JPEG_SEGMENTS,     // no JFIF; XMP, ICC and Photoshop segments
	JPEG_BARE,         // no application segment at all
	JPEG_PROGRESSIVE,
	JPEG_GREY,
	JPEG_CMYK
};

// Writes a 16 x 8 JPEG of one colour.
void write_jpeg(const std::string &path, uint32_t rgb, JpegLayout layout = JPEG_JFIF)
{
	FILE *fp = fopen(path.c_str(), "wb");
	ASSERT_TRUE(fp);
	jpeg_compress_struct cinfo;
	jpeg_error_mgr jerr;
	cinfo.err = jpeg_std_error(&jerr);
	jpeg_create_compress(&cinfo);
	jpeg_stdio_dest(&cinfo, fp);
	cinfo.image_width = 16;
	cinfo.image_height = 8;
	// The grey layout takes 1 component per pixel and CMYK takes 4. Every other layout takes 3.
	cinfo.input_components = layout == JPEG_GREY ? 1 : layout == JPEG_CMYK ? 4 : 3;
	cinfo.in_color_space = layout == JPEG_GREY ? JCS_GRAYSCALE : layout == JPEG_CMYK ? JCS_CMYK : JCS_RGB;
	jpeg_set_defaults(&cinfo);
	jpeg_set_quality(&cinfo, 95, TRUE);
	if(layout == JPEG_PROGRESSIVE) jpeg_simple_progression(&cinfo);
	// Only the JFIF and progressive layouts get a JFIF segment. All others are written without
	// one, which leaves room for the extra segments below.
	cinfo.write_JFIF_header = layout == JPEG_JFIF || layout == JPEG_PROGRESSIVE;
	jpeg_start_compress(&cinfo, TRUE);
	// libjpeg accepts extra markers only after jpeg_start_compress and before the first scanline,
	// so they go here.
	if(layout == JPEG_EXIF) {
		const unsigned char exif[] = {'E', 'x', 'i', 'f', 0, 0};
		jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif, sizeof exif);
	} else if(layout == JPEG_SEGMENTS) {
		const char xmp[] = "http://ns.adobe.com/xap/1.0/";
		jpeg_write_marker(&cinfo, JPEG_APP0 + 1, (const JOCTET*)xmp, sizeof xmp);
		const char icc[] = "ICC_PROFILE\0\1\1";
		jpeg_write_marker(&cinfo, JPEG_APP0 + 2, (const JOCTET*)icc, sizeof icc);
		const char psd[] = "Photoshop 3.0";
		jpeg_write_marker(&cinfo, JPEG_APP0 + 13, (const JOCTET*)psd, sizeof psd);
	}
	// The row buffer is sized for 4 components. Each pixel copies the first input_components bytes
	// of R, G, B, 0, so CMYK receives those values as C, M, Y and K.
	JSAMPLE row[16 * 4];
	for(int i = 0; i < 16; i++) {
		JSAMPLE rgba[4] = {(JSAMPLE)(rgb >> 16), (JSAMPLE)(rgb >> 8), (JSAMPLE)rgb, 0};
		memcpy(row + i * cinfo.input_components, rgba, cinfo.input_components);
	}
	while(cinfo.next_scanline < cinfo.image_height) {
		JSAMPROW rowptr = row;
		jpeg_write_scanlines(&cinfo, &rowptr, 1);
	}
	jpeg_finish_compress(&cinfo);
	jpeg_destroy_compress(&cinfo);
	fclose(fp);
}

// All four bytes are compared, alpha included. The tolerance allows for lossy JPEG coding.
bool close_to(uint32_t a, uint32_t b, int tolerance)
{
	for(int shift = 0; shift < 32; shift += 8) {
		int ca = (a >> shift) & 0xff, cb = (b >> shift) & 0xff;
		if(abs(ca - cb) > tolerance) return false;
	}
	return true;
}

TEST(ImageJpeg, EveryLayoutWritersUseLoads)
{
	struct Case {
		const char *name;
		JpegLayout layout;
		uint32_t expect;
	} cases[] = {
		{"JFIF", JPEG_JFIF, 0xffd02040},
		{"Exif", JPEG_EXIF, 0xffd02040},
		{"XMP, ICC, Photoshop", JPEG_SEGMENTS, 0xffd02040},
		{"bare", JPEG_BARE, 0xffd02040},
		{"progressive", JPEG_PROGRESSIVE, 0xffd02040},
		{"grey", JPEG_GREY, 0xffd0d0d0},  // the red byte is the grey level
	};
	std::string path = temp_path("layout.jpg");
	for(const Case &c : cases) {
		SCOPED_TRACE(c.name);
		write_jpeg(path, 0xd02040, c.layout);
		Loaded img = load(path);
		ASSERT_TRUE(img.ok) << img.err;
		// A successful load must print nothing at all, including any warnings from the library.
		EXPECT_EQ(img.err, "");
		EXPECT_EQ(img.w, 16u);
		EXPECT_EQ(img.h, 8u);
		for(uint32_t p : img.pix) {
			ASSERT_TRUE(close_to(p, c.expect, 6)) << std::hex << p;
		}
	}
	remove(path.c_str());
}

// Offset of the SOF0 marker's height field in a JPEG file.
size_t sof_size_offset(const Bytes &jpg)
{
	// The search starts after the 2-byte SOI marker. After FF C0 come the 2-byte segment length
	// and the 1-byte precision, so i + 5 is the height. The width follows at +2 and the precision
	// sits at -1. A real hit is never 0, so 0 is free to mean not found.
	for(size_t i = 2; i + 1 < jpg.size(); i++) {
		if(jpg[i] == 0xff && jpg[i + 1] == 0xc0) return i + 5;
	}
	return 0;
}

TEST(ImageJpeg, CorruptAndAbsurdStreamsAreRefused)
{
	std::string path = temp_path("bad.jpg");
	write_jpeg(path, 0x808080);
	Bytes good = read_bytes(path);
	size_t sof = sof_size_offset(good);
	ASSERT_NE(sof, 0u);

	// The header ends after the JFIF segment: no image at all.
	Bytes headless(good.begin(), good.begin() + 20);
	// The frame claims a width of 0.
	Bytes zero_width = good;
	zero_width[sof + 2] = zero_width[sof + 3] = 0;
	// The frame claims 65000 x 65000 pixels.
	Bytes huge = good;
	// 0xfde8 is 65000, written into both height and width.
	huge[sof] = huge[sof + 2] = 0xfd;
	huge[sof + 1] = huge[sof + 3] = 0xe8;

	// A 12-bit frame.
	Bytes twelve = good;
	twelve[sof - 1] = 12;
	write_jpeg(path, 0x808080, JPEG_CMYK);
	Bytes cmyk = read_bytes(path);

	// The library's message, if any, is the reason in our one line.
	struct Case {
		const char *name;
		const Bytes &file;
		std::string message;
	} cases[] = {
		{"headless", headless, "Image loading error: " + path +
			": could not read jpeg file: JPEG datastream contains no image\n"},
		{"zero width", zero_width, "Empty JPEG image"},
		{"huge", huge, "too large"},
		{"12-bit", twelve, "12"},
		{"CMYK", cmyk, "Image loading error: " + path + ": CMYK jpeg images are not supported\n"},
	};
	// The cases hold references to the byte vectors above, so those vectors must stay alive for
	// the whole loop.
	for(const Case &c : cases) {
		SCOPED_TRACE(c.name);
		write_bytes(path, c.file);
		// The process lives on to check the result.
		Loaded img = load(path);
		EXPECT_FALSE(img.ok);
		EXPECT_NE(img.err.find(c.message), std::string::npos) << img.err;
		EXPECT_NE(img.err.find(path), std::string::npos) << img.err;
		EXPECT_EQ(std::count(img.err.begin(), img.err.end(), '\n'), 1) << img.err;
	}
	remove(path.c_str());
}

// Format 7 is outside the enum. PNG and JPEG are known formats that the saver refuses.
TEST(ImageSave, UnsupportedFormats)
{
	struct Case {
		int fmt;
		const char *message;
	} cases[] = {
		{7, "invalid format specification"},
		{IMG_FMT_PNG, "saving png files is not implemented yet"},
		{IMG_FMT_JPEG, "saving jpeg files is not implemented yet\n"},
	};
	std::string path = temp_path("unsupported.out");
	for(const Case &c : cases) {
		SCOPED_TRACE(c.fmt);
		// Removing the file first means the existence check below reflects only this call.
		remove(path.c_str());
		testing::internal::CaptureStderr();
		int res = save_image(path.c_str(), (void*)test_pixels.data(), 3, 2,
				(image_file_format)c.fmt);
		std::string err = testing::internal::GetCapturedStderr();
		EXPECT_EQ(res, -1);
		EXPECT_NE(err.find(c.message), std::string::npos) << err;
		// The file is created (and left empty) all the same.
		FILE *fp = fopen(path.c_str(), "rb");
		EXPECT_TRUE(fp);
		if(fp) fclose(fp);
	}
	remove(path.c_str());
}

TEST(ImageFiles, UnopenableFiles)
{
	Loaded img = load(temp_path("missing.png"));
	EXPECT_FALSE(img.ok);
	EXPECT_NE(img.err.find("Image loading error: could not open file"), std::string::npos);

	testing::internal::CaptureStderr();
	int res = save_image("/nonexistent-dir/x.tga", (void*)test_pixels.data(), 3, 2, IMG_FMT_TGA);
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(res, -1);
	EXPECT_NE(err.find("could not open file /nonexistent-dir/x.tga for writing"), std::string::npos);

	// Not an image at all: refused with one line that says so.
	std::string path = temp_path("text.txt");
	write_bytes(path, Bytes{'h', 'e', 'l', 'l', 'o'});
	img = load(path);
	EXPECT_FALSE(img.ok);
	EXPECT_EQ(img.err, "Image loading error: " + path + ": not an image of a known format "
			"(png, jpeg, tga, ppm/pgm/pbm)\n");
	// The stored reason is the same text as the printed line, without the path prefix and the
	// newline.
	EXPECT_STREQ(image_load_error(), "not an image of a known format (png, jpeg, tga, ppm/pgm/pbm)");
	remove(path.c_str());
}

}  // namespace
