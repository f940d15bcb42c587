/*
 * Turns typed show times into whole milliseconds and back. parse_decimal checks every character
 * before atof reads the text, and parse_time_arg picks the form by an "ms" ending or a colon.
 */
#include "common/time_arg.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace {

// Digits with an optional fraction; nothing else (no sign, no exponent).
bool parse_decimal(const char *str, double *out)
{
	const char *p = str;
	bool digits = false;
	while(*p >= '0' && *p <= '9') {
		p++;
		digits = true;
	}
	if(*p == '.') {
		p++;
		while(*p >= '0' && *p <= '9') {
			p++;
			digits = true;
		}
	}
	if(!digits || *p) return false;
	*out = atof(str);
	return true;
}

}  // namespace

long parse_time_arg(const char *str)
{
	std::string s = str;
	double sec, min = 0.0;
	size_t colon = s.find(':');
	if(s.size() > 2 && s.compare(s.size() - 2, 2, "ms") == 0) {
		double ms;
		std::string digits = s.substr(0, s.size() - 2);
		// Milliseconds must be whole: "12500ms" gives 12500, while "12.5ms" is refused.
		if(digits.find('.') != std::string::npos || !parse_decimal(digits.c_str(), &ms) || ms > 1e9) {
			return -1;
		}
		return (long)ms;
	}
	if(colon != std::string::npos) {
		// Minutes must be whole and seconds below 60: "1:02.5" gives (60 + 2.5) * 1000 = 62500.
		if(!parse_decimal(s.substr(0, colon).c_str(), &min) || min != floor(min)) return -1;
		if(!parse_decimal(s.substr(colon + 1).c_str(), &sec) || sec >= 60.0) return -1;
	} else if(!parse_decimal(str, &sec)) {
		return -1;
	}
	double msec = (min * 60.0 + sec) * 1000.0;
	if(msec > 1e9) return -1;
	return lround(msec);
}

void format_show_time(unsigned long msec, char *buf, int size)
{
	// 62500 gives "1:02.500".
	snprintf(buf, size, "%lu:%02lu.%03lu", msec / 60000, msec / 1000 % 60, msec % 1000);
}
