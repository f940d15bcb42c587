#include "common/hash.h"

#include <stdint.h>

unsigned long string_hash(const char *key, unsigned long size)
{
	// Sizes below 2 would divide by zero below; everything hashes to 0.
	if(size < 2) return 0;
	uint32_t sz = (uint32_t)size;
	uint32_t h = 0, a = 31415, b = 27183;
	for(const char *p = key; *p; p++) {
		uint32_t c = (uint32_t)(int32_t)(signed char)*p;
		h = (a * h + c) % sz;
		a = (a * b) % (sz - 1);
	}
	return h;
}
