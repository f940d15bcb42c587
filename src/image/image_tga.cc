// Truevision TGA reading and writing: uncompressed true-colour images with
// the TGA 2.0 footer, 24 or 32 bits per pixel, little-endian fields.
#include <string.h>

#include "common/byte_order.h"
#include "image/image.h"
#include "image/image_formats.h"

namespace {

const char footer_sig[] = "TRUEVISION-XFILE.";  // followed by a zero byte
const int footer_sig_len = 17;
const long footer_sig_from_end = 18;  // the signature and its zero byte
const long footer_size = 26;  // two offsets, the signature and its zero
const int header_size = 18;

const int desc_alpha_bits = 0x0f;
const int desc_top_first = 0x20;

struct TgaHeader {
	uint8_t id_len;
	uint8_t cmap_type;
	uint8_t img_type;
	uint16_t cmap_len;
	uint8_t cmap_entry_size;
	uint16_t width;
	uint16_t height;
	uint8_t bpp;
	uint8_t desc;
};

bool read_header(FILE *fp, TgaHeader *hdr)
{
	hdr->id_len = read_int8(fp);
	hdr->cmap_type = read_int8(fp);
	hdr->img_type = read_int8(fp);
	read_int16(fp);  // first colour-map entry
	hdr->cmap_len = read_int16(fp);
	hdr->cmap_entry_size = read_int8(fp);
	read_int16(fp);  // x origin
	read_int16(fp);  // y origin
	hdr->width = read_int16(fp);
	hdr->height = read_int16(fp);
	hdr->bpp = read_int8(fp);
	hdr->desc = read_int8(fp);
	return !feof(fp) && !ferror(fp);
}

}  // namespace

bool check_tga(FILE *fp)
{
	char sig[footer_sig_len];
	if(fseek(fp, -footer_sig_from_end, SEEK_END) != 0) return false;
	if(fread(sig, 1, footer_sig_len, fp) != (size_t)footer_sig_len) return false;
	return memcmp(sig, footer_sig, footer_sig_len) == 0;
}

uint32_t *load_tga(FILE *fp, const char *fname, unsigned long *xsz, unsigned long *ysz)
{
	// The pixel data ends where the footer begins; the footer is never read
	// as pixels.
	if(fseek(fp, 0, SEEK_END) != 0) return 0;
	long data_end = ftell(fp) - footer_size;
	rewind(fp);

	TgaHeader hdr;
	if(!read_header(fp, &hdr)) {
		fprintf(stderr, "Image loading error: %s: file ends inside the tga header\n", fname);
		return 0;
	}
	if(hdr.img_type != 2) {
		fprintf(stderr, "%s: only true color tga images supported\n", fname);
		return 0;
	}
	// The pixel size follows the depth field: reading a 16-bit image as
	// 24-bit would only give noise.
	if(hdr.bpp != 24 && hdr.bpp != 32) {
		fprintf(stderr, "%s: only 24 and 32 bit tga images supported (this one has %d)\n",
				fname, hdr.bpp);
		return 0;
	}
	int pixel_size = hdr.bpp / 8;
	bool has_alpha = pixel_size == 4 && (hdr.desc & desc_alpha_bits);

	long skip = hdr.id_len;
	if(hdr.cmap_type == 1) {
		skip += (long)hdr.cmap_len * hdr.cmap_entry_size / 8;
	}
	if(fseek(fp, header_size + skip, SEEK_SET) != 0) return 0;

	unsigned long width = hdr.width, height = hdr.height;
	// Zeroed: whatever a short file does not supply stays transparent black.
	uint32_t *pixels = alloc_image_pixels(fname, width, height, true);
	if(!pixels) return 0;

	long avail = data_end - (header_size + skip);
	unsigned long count = avail > 0 ? (unsigned long)avail / pixel_size : 0;
	if(count < width * height) {
		fprintf(stderr, "%s: tga file ends inside the pixel data; %lu of %lu pixels read\n",
				fname, count, width * height);
	} else {
		count = width * height;
	}

	unsigned char buf[4];
	for(unsigned long i = 0; i < count; i++) {
		if(fread(buf, 1, pixel_size, fp) != (size_t)pixel_size) break;
		unsigned long x = i % width, file_row = i / width;
		unsigned long y = (hdr.desc & desc_top_first) ? file_row : height - 1 - file_row;
		uint32_t alpha = has_alpha ? buf[3] : 0xff;
		pixels[y * width + x] = (alpha << 24) | ((uint32_t)buf[2] << 16) |
			((uint32_t)buf[1] << 8) | buf[0];
	}

	*xsz = width;
	*ysz = height;
	return pixels;
}

int save_tga(FILE *fp, const char *fname, const uint32_t *pixels, unsigned long xsz,
		unsigned long ysz, unsigned int flags)
{
	if(!pixels || xsz > 0xffff || ysz > 0xffff) {
		fprintf(stderr, "save_tga: %s: cannot store an image of %lux%lu pixels\n", fname, xsz, ysz);
		return -1;
	}
	bool alpha = flags & IMG_SAVE_ALPHA;
	int desc = alpha ? 0x28 : 0x20;
	if(flags & IMG_SAVE_INVERT) desc ^= desc_top_first;

	write_int8(fp, 0);   // no image ID
	write_int8(fp, 0);   // no colour map
	write_int8(fp, 2);   // uncompressed true colour
	write_int16(fp, 0);
	write_int16(fp, 0);
	write_int8(fp, 0);
	write_int16(fp, 0);  // x origin
	write_int16(fp, 0);  // y origin
	write_int16(fp, (int16_t)xsz);
	write_int16(fp, (int16_t)ysz);
	write_int8(fp, alpha ? 32 : 24);
	write_int8(fp, (int8_t)desc);

	for(unsigned long i = 0; i < xsz * ysz; i++) {
		uint32_t p = pixels[i];
		unsigned char bgra[4] = {(unsigned char)p, (unsigned char)(p >> 8),
			(unsigned char)(p >> 16), (unsigned char)(p >> 24)};
		fwrite(bgra, 1, alpha ? 4 : 3, fp);
	}

	write_int32(fp, 0);  // extension area offset
	write_int32(fp, 0);  // developer directory offset
	fwrite(footer_sig, 1, sizeof footer_sig, fp);  // with its zero byte

	if(ferror(fp)) {
		fprintf(stderr, "save_tga: failed to write to file %s\n", fname);
		return -1;
	}
	return 0;
}
