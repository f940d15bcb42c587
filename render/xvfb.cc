#include "xvfb.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

pid_t xvfb_pid = -1;

// Reads the display number Xvfb writes on fd once it accepts connections.
// Returns -1 when it exits first.
int read_display_number(int fd)
{
	std::string text;
	char buf[32];
	for(;;) {
		ssize_t n = read(fd, buf, sizeof buf);
		if(n < 0 && errno == EINTR) continue;
		if(n <= 0) break;
		text.append(buf, n);
		if(text.find('\n') != std::string::npos) break;
	}
	if(text.empty() || text[0] < '0' || text[0] > '9') return -1;
	return atoi(text.c_str());
}

}  // namespace

bool xvfb_start(int w, int h)
{
	// Room for the window wherever the server puts it.
	int sw = w < 640 ? 640 : w + 64;
	int sh = h < 480 ? 480 : h + 64;
	char screen[64];
	snprintf(screen, sizeof screen, "%dx%dx24", sw, sh);

	int fds[2];
	if(pipe(fds) == -1) {
		fprintf(stderr, "vendra-render: cannot make a pipe for Xvfb: %s\n", strerror(errno));
		return false;
	}
	char fd_arg[16];
	snprintf(fd_arg, sizeof fd_arg, "%d", fds[1]);

	pid_t parent = getpid();
	pid_t pid = fork();
	if(pid == -1) {
		fprintf(stderr, "vendra-render: cannot start Xvfb: %s\n", strerror(errno));
		close(fds[0]);
		close(fds[1]);
		return false;
	}
	if(pid == 0) {
		// The server goes when the renderer goes, whichever way it ends.
		prctl(PR_SET_PDEATHSIG, SIGTERM);
		if(getppid() != parent) _exit(1);
		// Out of the terminal's process group: a Ctrl-C is the renderer's
		// to handle, and the server must outlive its clean-up.
		setpgid(0, 0);
		close(fds[0]);
		int devnull = open("/dev/null", O_RDWR);
		if(devnull != -1) {
			dup2(devnull, 0);
			dup2(devnull, 1);
			dup2(devnull, 2);
		}
		const char *argv[] = {"Xvfb", "-displayfd", fd_arg, "-screen", "0", screen,
			"-nolisten", "tcp", "-noreset", 0};
		execvp(argv[0], (char *const *)argv);
		_exit(127);
	}
	close(fds[1]);
	int display = read_display_number(fds[0]);
	close(fds[0]);
	xvfb_pid = pid;
	if(display < 0) {
		fprintf(stderr, "vendra-render: Xvfb did not start (is the xvfb package installed?)\n");
		xvfb_stop();
		return false;
	}

	char name[32];
	snprintf(name, sizeof name, ":%d", display);
	setenv("DISPLAY", name, 1);
	// Xvfb has no graphics hardware: say so, rather than let Mesa look.
	setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
	return true;
}

void xvfb_stop()
{
	if(xvfb_pid <= 0) return;
	kill(xvfb_pid, SIGTERM);
	int status;
	while(waitpid(xvfb_pid, &status, 0) == -1 && errno == EINTR) {
	}
	xvfb_pid = -1;
}
