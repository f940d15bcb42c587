#include "common/size_arg.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

namespace {

const long min_side = 16, max_side = 16384;

// Digits only, up to the end or the stop character; the value in range.
bool read_side(const char *str, char stop, const char **end, int *out)
{
	if(!isdigit((unsigned char)*str)) return false;
	char *after;
	long v = strtol(str, &after, 10);
	if(*after != stop || v < min_side || v > max_side) return false;
	*end = after;
	*out = (int)v;
	return true;
}

}  // namespace

bool parse_size_arg(const char *str, int *w, int *h)
{
	if(strcmp(str, "desktop") == 0) {
		*w = *h = 0;
		return true;
	}
	const char *end;
	int x, y;
	if(!read_side(str, 'x', &end, &x) || !read_side(end + 1, 0, &end, &y)) return false;
	*w = x;
	*h = y;
	return true;
}
