// The process's resident memory, for the programs that watch it grow.
#ifndef BENCH_RESIDENT_MEMORY_H_
#define BENCH_RESIDENT_MEMORY_H_

#include <stdio.h>
#include <unistd.h>

// Resident memory in MB, from /proc; 0 when it cannot be read.
inline double resident_mb()
{
	FILE *fp = fopen("/proc/self/statm", "r");
	long pages = 0, resident = 0;
	if(fp) {
		if(fscanf(fp, "%ld %ld", &pages, &resident) != 2) resident = 0;
		fclose(fp);
	}
	return resident * (double)sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0);
}

#endif  // BENCH_RESIDENT_MEMORY_H_
