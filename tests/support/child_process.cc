/*
 * Starts a program with fork and execv, sending its standard error (and, with merge_stdout, its
 * standard output) to a pipe, and otherwise sending its standard output to a temporary file. The
 * parent keeps the pipe's read end in err_fd_. Everything read from it is appended to err_, which
 * wait_for_stderr searches and wait drains before reaping. reap clears pid_, so the destructor
 * only kills a child that has not been reaped. The destructor also closes the pipe and removes the
 * output file.
 */
#include "child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "show_copy.h"

ChildProcess::ChildProcess(const std::string &exe, const std::vector<std::string> &args,
		const std::string &cwd, const std::vector<std::string> &env, bool merge_stdout)
{
	char tmpl[] = "/tmp/vendra_stdout_XXXXXX";
	// mkstemp replaces the X's in place, so tmpl holds the real name afterwards. The name is kept
	// so stdout_text can read the file and the destructor can unlink it.
	int out_fd = mkstemp(tmpl);
	if(out_fd == -1) abort();
	out_fname_ = tmpl;

	int fds[2];
	if(pipe(fds) == -1) abort();

	pid_ = fork();
	if(pid_ == -1) abort();
	if(pid_ == 0) {
		// With merge_stdout both streams share the pipe's write end, so one reader sees their
		// output interleaved.
		dup2(merge_stdout ? fds[1] : out_fd, 1);
		dup2(fds[1], 2);
		close(fds[0]);
		close(fds[1]);
		close(out_fd);
		// The exit codes 126, 125 and 127 tell a failed chdir, putenv or execv apart in the status
		// the parent reaps.
		if(chdir(cwd.c_str()) == -1) _exit(126);
		for(const std::string &e : env) {
			if(putenv(const_cast<char *>(e.c_str())) != 0) _exit(125);
		}
		std::vector<char *> argv;
		argv.push_back(const_cast<char *>(exe.c_str()));
		for(const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
		argv.push_back(0);
		execv(exe.c_str(), argv.data());
		_exit(127);
	}
	// The parent must close its own copy of the write end, or read would never see end of stream
	// after the child exits.
	close(fds[1]);
	close(out_fd);
	err_fd_ = fds[0];
}

ChildProcess::~ChildProcess()
{
	if(pid_ > 0) {
		kill(pid_, SIGKILL);
		waitpid(pid_, 0, 0);
	}
	if(err_fd_ != -1) close(err_fd_);
	unlink(out_fname_.c_str());
}

bool ChildProcess::read_some()
{
	char buf[4096];
	ssize_t n = read(err_fd_, buf, sizeof buf);
	if(n <= 0) return false;
	err_.append(buf, n);
	return true;
}

bool ChildProcess::wait_for_stderr(const std::string &text, size_t from)
{
	while(err_.find(text, from) == std::string::npos) {
		if(!read_some()) return false;
	}
	return true;
}

void ChildProcess::send_signal(int sig)
{
	if(pid_ > 0) kill(pid_, sig);
}

int ChildProcess::wait()
{
	while(read_some()) {
	}
	return reap();
}

int ChildProcess::wait_or_kill(int guard_seconds)
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	const time_t deadline = now.tv_sec + guard_seconds;
	for(;;) {
		clock_gettime(CLOCK_MONOTONIC, &now);
		if(now.tv_sec >= deadline) {
			send_signal(SIGKILL);
			reap();
			return -2;
		}
		struct pollfd pfd = {err_fd_, POLLIN, 0};
		int n = poll(&pfd, 1, (int)(deadline - now.tv_sec) * 1000);
		if(n < 0 && errno != EINTR) break;
		// End of stream: the child has closed its streams and is ending.
		if(n > 0 && !read_some()) break;
	}
	return reap();
}

int ChildProcess::reap()
{
	int status = 0;
	// After a successful waitpid, pid_ becomes -1 so send_signal and the destructor leave the
	// reaped process alone. For example, a child killed by SIGKILL (9) gives 137.
	if(waitpid(pid_, &status, 0) == -1) return -1;
	pid_ = -1;
	if(WIFSIGNALED(status)) return 128 + WTERMSIG(status);
	return WEXITSTATUS(status);
}

std::string ChildProcess::stdout_text() const
{
	return read_text_file(out_fname_);
}

int run_program(const std::string &exe, const std::vector<std::string> &args,
		const std::string &cwd, std::string *out_text, std::string *err_text)
{
	ChildProcess child(exe, args, cwd);
	int status = child.wait();
	if(out_text) *out_text = child.stdout_text();
	if(err_text) *err_text = child.stderr_text();
	return status;
}
