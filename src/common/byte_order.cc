/*
 * Reads and writes fixed-width values with fread and fwrite in the machine's order, the _inv forms
 * passing through swap16 or swap32 on the way.
 */
#include "common/byte_order.h"

#include <string.h>

namespace {

uint16_t swap16(uint16_t v) { return (uint16_t)((v >> 8) | (v << 8)); }

uint32_t swap32(uint32_t v)
{
	// Moves each byte to the mirrored position: 0x11223344 becomes 0x44332211.
	return (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24);
}

}  // namespace

// Unread bytes stay 0, so a read past the end gives a predictable value.

int8_t read_int8(FILE *fp)
{
	int8_t v = 0;
	fread(&v, 1, 1, fp);
	return v;
}

int16_t read_int16(FILE *fp)
{
	int16_t v = 0;
	fread(&v, 2, 1, fp);
	return v;
}

int16_t read_int16_inv(FILE *fp)
{
	// Swapping in unsigned avoids shifting a negative value; 0x1234 as read comes back as 0x3412.
	return (int16_t)swap16((uint16_t)read_int16(fp));
}

int32_t read_int32(FILE *fp)
{
	int32_t v = 0;
	fread(&v, 4, 1, fp);
	return v;
}

int32_t read_int32_inv(FILE *fp)
{
	return (int32_t)swap32((uint32_t)read_int32(fp));
}

float read_float(FILE *fp)
{
	float v = 0.0f;
	fread(&v, 4, 1, fp);
	return v;
}

float read_float_inv(FILE *fp)
{
	// memcpy carries the swapped bits over unchanged; a cast would convert the number's value
	// instead.
	uint32_t bits = swap32((uint32_t)read_int32(fp));
	float v;
	memcpy(&v, &bits, 4);
	return v;
}

size_t write_int8(FILE *fp, int8_t v)
{
	return fwrite(&v, 1, 1, fp);
}

size_t write_int16(FILE *fp, int16_t v)
{
	return fwrite(&v, 2, 1, fp);
}

size_t write_int16_inv(FILE *fp, int16_t v)
{
	return write_int16(fp, (int16_t)swap16((uint16_t)v));
}

size_t write_int32(FILE *fp, int32_t v)
{
	return fwrite(&v, 4, 1, fp);
}

size_t write_int32_inv(FILE *fp, int32_t v)
{
	return write_int32(fp, (int32_t)swap32((uint32_t)v));
}

size_t write_float(FILE *fp, float v)
{
	return fwrite(&v, 4, 1, fp);
}

size_t write_float_inv(FILE *fp, float v)
{
	uint32_t bits;
	// The same order as reading, reversed: the bits come out through memcpy, then are swapped.
	memcpy(&bits, &v, 4);
	return write_int32(fp, (int32_t)swap32(bits));
}
