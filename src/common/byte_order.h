// Reading and writing 8-, 16- and 32-bit values in native byte order, and
// with the bytes swapped (the _inv forms: big-endian on a little-endian
// machine). Bytes that a read at the end of the file cannot get count as
// 0; callers check feof themselves. Writers return the item count written.
#ifndef COMMON_BYTE_ORDER_H_
#define COMMON_BYTE_ORDER_H_

#include <stdint.h>
#include <stdio.h>

int8_t read_int8(FILE *fp);
int16_t read_int16(FILE *fp);
int16_t read_int16_inv(FILE *fp);
int32_t read_int32(FILE *fp);
int32_t read_int32_inv(FILE *fp);
float read_float(FILE *fp);
float read_float_inv(FILE *fp);

size_t write_int8(FILE *fp, int8_t v);
size_t write_int16(FILE *fp, int16_t v);
size_t write_int16_inv(FILE *fp, int16_t v);
size_t write_int32(FILE *fp, int32_t v);
size_t write_int32_inv(FILE *fp, int32_t v);
size_t write_float(FILE *fp, float v);
size_t write_float_inv(FILE *fp, float v);

#endif  // COMMON_BYTE_ORDER_H_
