// Truevision TGA reading and writing, little-endian fields. The reader
// takes raw and run-length encoded true-colour (15, 16, 24 or 32 bits),
// colour-mapped (8- or 16-bit indices into a map of 15-, 16-, 24- or 32-bit
// entries) and grey (8 bits, or 16 with alpha) images in any of the four
// origins; the writer stores uncompressed true colour with the footer.
#include <string.h>

#include <vector>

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
const int desc_right_first = 0x10;
const int desc_top_first = 0x20;

enum {
	TGA_COLOR_MAPPED = 1,
	TGA_TRUE_COLOR = 2,
	TGA_GREY = 3,
	TGA_RLE = 8  // added to the three above
};

struct TgaHeader {
	uint8_t id_len;
	uint8_t cmap_type;
	uint8_t img_type;
	uint16_t cmap_first;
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
	hdr->cmap_first = read_int16(fp);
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

bool is_color_size(int bits)
{
	return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// Why the header cannot be read as an image, or null when it can.
const char *header_fault(const TgaHeader &hdr)
{
	int kind = hdr.img_type & ~TGA_RLE;
	if(hdr.img_type & ~(TGA_RLE | 3) || kind == 0) return "unknown image type";
	if(hdr.desc & 0xc0) return "interleaved rows";  // unused by every writer
	if(hdr.cmap_type > 1) return "unknown colour-map type";
	switch(kind) {
	case TGA_COLOR_MAPPED:
		if(hdr.cmap_type != 1 || !is_color_size(hdr.cmap_entry_size)) {
			return "colour-mapped image without a usable colour map";
		}
		if(hdr.bpp != 8 && hdr.bpp != 16) return "colour-mapped image with indices of other than 8 or 16 bits";
		break;
	case TGA_TRUE_COLOR:
		if(!is_color_size(hdr.bpp)) return "true-colour image of other than 15, 16, 24 or 32 bits";
		break;
	default:
		if(hdr.bpp != 8 && hdr.bpp != 16) return "grey image of other than 8 or 16 bits";
		break;
	}
	return 0;
}

// One colour of the given bit size as 0xAARRGGBB. 15- and 16-bit colours
// are A1 R5 G5 B5 (the top bit is alpha only when the image says it has
// an alpha bit); 24-bit colours are opaque; 32-bit ones carry their alpha
// when the image says it has alpha bits.
uint32_t decode_color(const unsigned char *b, int bits, bool alpha)
{
	if(bits <= 16) {
		unsigned v = b[0] | b[1] << 8;
		uint32_t r = (v >> 10) & 0x1f, g = (v >> 5) & 0x1f, bl = v & 0x1f;
		r = (r << 3) | (r >> 2);
		g = (g << 3) | (g >> 2);
		bl = (bl << 3) | (bl >> 2);
		uint32_t a = alpha && bits == 16 ? ((v & 0x8000) ? 0xff : 0) : 0xff;
		return a << 24 | r << 16 | g << 8 | bl;
	}
	uint32_t a = bits == 32 && alpha ? b[3] : 0xff;
	return a << 24 | (uint32_t)b[2] << 16 | (uint32_t)b[1] << 8 | b[0];
}

// The pixel values of the image in file order, raw or run-length encoded
// (a run may go on into the next row, as many writers let it).
class PixelStream {
public:
	PixelStream(const std::vector<unsigned char> &data, int pixel_size, bool rle)
		: data_(data), pixel_size_(pixel_size), rle_(rle) {}

	// The next pixel's bytes, or null at the end of the data.
	const unsigned char *next()
	{
		if(rle_ && !left_) {
			if(at_ >= data_.size()) return 0;
			unsigned char packet = data_[at_++];
			left_ = (packet & 0x7f) + 1;
			repeat_ = packet & 0x80;
			if(repeat_) {
				if(at_ + pixel_size_ > data_.size()) return 0;
				run_ = &data_[at_];
				at_ += pixel_size_;
			}
		}
		if(rle_) left_--;
		if(rle_ && repeat_) return run_;
		if(at_ + pixel_size_ > data_.size()) return 0;
		const unsigned char *pix = &data_[at_];
		at_ += pixel_size_;
		return pix;
	}

private:
	const std::vector<unsigned char> &data_;
	size_t pixel_size_;
	bool rle_;
	size_t at_ = 0;
	unsigned left_ = 0;  // pixels left in the current packet
	bool repeat_ = false;
	const unsigned char *run_ = 0;
};

}  // namespace

bool check_tga(FILE *fp)
{
	char sig[footer_sig_len];
	if(fseek(fp, -footer_sig_from_end, SEEK_END) != 0) return false;
	if(fread(sig, 1, footer_sig_len, fp) != (size_t)footer_sig_len) return false;
	return memcmp(sig, footer_sig, footer_sig_len) == 0;
}

bool check_tga_header(FILE *fp)
{
	TgaHeader hdr;
	rewind(fp);
	return read_header(fp, &hdr) && !header_fault(hdr) && hdr.width && hdr.height;
}

uint32_t *load_tga(FILE *fp, const char *fname, unsigned long *xsz, unsigned long *ysz)
{
	// The pixel data ends where the footer begins; the footer is never read
	// as pixels.
	if(fseek(fp, 0, SEEK_END) != 0) {
		image_refuse(fname, "could not seek in the file");
		return 0;
	}
	long data_end = ftell(fp) - (check_tga(fp) ? footer_size : 0);
	rewind(fp);

	TgaHeader hdr;
	if(!read_header(fp, &hdr)) {
		image_refuse(fname, "file ends inside the tga header");
		return 0;
	}
	if(const char *fault = header_fault(hdr)) {
		image_refuse(fname, "unsupported tga file (image type %d, %d bits a pixel): %s",
				hdr.img_type, hdr.bpp, fault);
		return 0;
	}
	int kind = hdr.img_type & ~TGA_RLE;
	bool rle = hdr.img_type & TGA_RLE;
	int pixel_size = (hdr.bpp + 7) / 8;
	bool has_alpha = hdr.desc & desc_alpha_bits;

	long data_start = header_size + hdr.id_len;
	std::vector<uint32_t> cmap;
	if(hdr.cmap_type == 1) {
		int entry_size = (hdr.cmap_entry_size + 7) / 8;
		std::vector<unsigned char> raw((size_t)hdr.cmap_len * entry_size);
		if(fseek(fp, data_start, SEEK_SET) != 0 ||
				fread(raw.data(), 1, raw.size(), fp) != raw.size()) {
			image_refuse(fname, "file ends inside the tga colour map");
			return 0;
		}
		for(unsigned i = 0; kind == TGA_COLOR_MAPPED && i < hdr.cmap_len; i++) {
			cmap.push_back(decode_color(&raw[i * entry_size], hdr.cmap_entry_size, has_alpha));
		}
		data_start += (long)raw.size();
	}

	unsigned long width = hdr.width, height = hdr.height;
	// Zeroed: whatever a short file does not supply stays transparent black.
	uint32_t *pixels = alloc_image_pixels(fname, width, height, true);
	if(!pixels) return 0;

	std::vector<unsigned char> data(data_end > data_start ? data_end - data_start : 0);
	if(fseek(fp, data_start, SEEK_SET) == 0) {
		data.resize(fread(data.data(), 1, data.size(), fp));
	} else {
		data.clear();
	}

	unsigned long total = width * height, count = 0, bad_index = 0;
	PixelStream stream(data, pixel_size, rle);
	for(unsigned long i = 0; i < total; i++) {
		const unsigned char *b = stream.next();
		if(!b) break;
		count++;
		uint32_t pix;
		if(kind == TGA_COLOR_MAPPED) {
			unsigned idx = hdr.bpp == 8 ? b[0] : (unsigned)(b[0] | b[1] << 8);
			idx -= hdr.cmap_first;  // wraps past the map for indices below the first
			if(idx < cmap.size()) {
				pix = cmap[idx];
			} else {
				pix = 0;
				bad_index++;
			}
		} else if(kind == TGA_GREY) {
			uint32_t a = hdr.bpp == 16 && has_alpha ? b[1] : 0xff;
			pix = a << 24 | (uint32_t)b[0] << 16 | (uint32_t)b[0] << 8 | b[0];
		} else {
			pix = decode_color(b, hdr.bpp, has_alpha);
		}
		unsigned long x = i % width, file_row = i / width;
		unsigned long y = (hdr.desc & desc_top_first) ? file_row : height - 1 - file_row;
		if(hdr.desc & desc_right_first) x = width - 1 - x;
		pixels[y * width + x] = pix;
	}
	// Many writers set the attribute bit count of 16-bit colours without
	// using the bit: when no pixel sets it, the image is opaque.
	bool attr_16 = kind == TGA_COLOR_MAPPED ? hdr.cmap_entry_size == 16 :
		kind == TGA_TRUE_COLOR && hdr.bpp == 16;
	if(attr_16 && has_alpha) {
		bool any_alpha = false;
		for(unsigned long i = 0; i < total && !any_alpha; i++) any_alpha = pixels[i] >> 24;
		for(unsigned long i = 0; i < total && !any_alpha; i++) pixels[i] |= 0xff000000;
	}

	if(count < total) {
		fprintf(stderr, "Image loading warning: %s: tga file ends inside the pixel data; "
				"%lu of %lu pixels read\n", fname, count, total);
	}
	if(bad_index) {
		fprintf(stderr, "Image loading warning: %s: %lu pixels name colours past the tga colour map\n",
				fname, bad_index);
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
