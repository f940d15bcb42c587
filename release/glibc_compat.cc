// The release must run with glibc 2.35 (Ubuntu 22.04). The static C++
// library of a newer build machine calls arc4random (std::random_device),
// which glibc has only from 2.36 on; this definition is linked in its
// place, so the program asks the system for nothing newer. getrandom is in
// glibc since 2.25.
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

extern "C" uint32_t arc4random(void)
{
	uint32_t v;
	ssize_t n;
	while((n = getrandom(&v, sizeof v, 0)) == -1 && errno == EINTR) {
	}
	if(n == (ssize_t)sizeof v) return v;
	// Kernels older than 3.17 have no getrandom.
	int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
	if(fd != -1) {
		n = read(fd, &v, sizeof v);
		close(fd);
		if(n == (ssize_t)sizeof v) return v;
	}
	struct timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return (uint32_t)(ts.tv_nsec ^ (ts.tv_sec << 20) ^ getpid());
}
