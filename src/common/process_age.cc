#include "common/process_age.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

// The start is in clock ticks since boot.
double msec_since_process_start()
{
	FILE *fp = fopen("/proc/self/stat", "r");
	if(!fp) return -1.0;
	char buf[1024];
	size_t n = fread(buf, 1, sizeof buf - 1, fp);
	fclose(fp);
	buf[n] = 0;
	// Fields after the command name, which is in parentheses and may hold
	// blanks; the start time is field 22.
	const char *p = strrchr(buf, ')');
	if(!p) return -1.0;
	unsigned long long start_ticks = 0;
	int field = 2;
	for(p++; *p && field < 22; p++) {
		if(*p == ' ') {
			field++;
			if(field == 22) start_ticks = strtoull(p + 1, 0, 10);
		}
	}
	struct timespec now;
	clock_gettime(CLOCK_BOOTTIME, &now);
	double start = (double)start_ticks * 1000.0 / sysconf(_SC_CLK_TCK);
	return now.tv_sec * 1000.0 + now.tv_nsec / 1e6 - start;
}
