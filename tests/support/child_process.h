// Runs a program as a child process in a given directory, with its standard
// error stream on a pipe (so a test can wait for a line without sleeping)
// and its standard output in a file.
#ifndef TEST_SUPPORT_CHILD_PROCESS_H_
#define TEST_SUPPORT_CHILD_PROCESS_H_

#include <sys/types.h>

#include <string>
#include <vector>

class ChildProcess {
public:
	// Starts exe with the arguments (not counting the program name) in cwd;
	// env entries ("NAME=value") are added to the inherited environment.
	// With merge_stdout, standard output goes to the pipe as well, so that
	// a test can wait for an info line too.
	ChildProcess(const std::string &exe, const std::vector<std::string> &args,
			const std::string &cwd, const std::vector<std::string> &env = {},
			bool merge_stdout = false);
	~ChildProcess();  // kills the child if it still runs

	// Reads standard error until text has appeared at or after byte from;
	// false at end of stream.
	bool wait_for_stderr(const std::string &text, size_t from = 0);
	void send_signal(int sig);
	// Waits for the end; returns the exit status, or 128 + signal number
	// for a child killed by a signal. Reads the rest of standard error.
	int wait();
	// The same, but a child still running after guard_seconds is killed and
	// the result is -2: a guard against a hang, far beyond any normal run.
	int wait_or_kill(int guard_seconds);

	const std::string &stderr_text() const { return err_; }
	std::string stdout_text() const;

private:
	bool read_some();
	int reap();

	pid_t pid_ = -1;
	int err_fd_ = -1;
	std::string out_fname_;
	std::string err_;
};

// Runs the program to its end; returns its exit status.
int run_program(const std::string &exe, const std::vector<std::string> &args,
		const std::string &cwd, std::string *out_text, std::string *err_text);

#endif  // TEST_SUPPORT_CHILD_PROCESS_H_
