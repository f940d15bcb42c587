#include "common/log.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "common/log_file.h"

namespace {

int verbosity = 3;
int log_verbosity = 4;
char err_buf[4096];

bool status_open;  // a status line waits on the console for its end
int status_on_terminal = -1;  // stderr is a terminal: 1, not: 0, not asked yet: -1
const double plain_status_interval_ms = 3000;
double last_plain_status_ms = -1;

double monotonic_ms()
{
	struct timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}
// The log name that could not be opened, warned about once: every message
// tries the file again, and would warn again. Cleared once it opens.
char unopenable_name[4096];

LogObserver observer;
void *observer_data;
unsigned long problem_count;  // warnings and errors so far
char last_problem[512];

enum Level { LEVEL_INFO = 3, LEVEL_WARNING = 2, LEVEL_ERROR = 1 };

void write_log_file(const char *msg)
{
	LogFileOpen log = open_log_file(false);
	if(log.refused) report_log_move(log);
	if(log.fd == -1) {
		const char *name = get_log_filename();
		if(strcmp(name, unopenable_name) == 0) return;
		strncpy(unopenable_name, name, sizeof unopenable_name - 1);
		// Keep the warning about the file itself away from the file.
		int saved = log_verbosity;
		log_verbosity = 0;
		warning("could not open %s for writing: %s; the log goes to the console only", name,
				log_open_reason(log));
		log_verbosity = saved;
		return;
	}
	unopenable_name[0] = 0;
	// One write per line, so that lines of programs sharing a log never mix.
	char line[sizeof err_buf + 1];
	size_t len = strlen(msg);
	memcpy(line, msg, len);
	line[len++] = '\n';
	ssize_t unused = write(log.fd, line, len);
	(void)unused;
	close(log.fd);
}

void log_message(Level level, const char *prefix, const char *fmt, va_list ap)
{
	// A nested message (the log-file warning) formats into its own buffer so
	// that the outer one is not overwritten while it is still being written.
	static int depth;
	char nested_buf[sizeof err_buf];
	char *buf = depth ? nested_buf : err_buf;
	++depth;

	strcpy(buf, prefix);
	vsnprintf(buf + 3, sizeof err_buf - 3, fmt, ap);

	if(verbosity >= level) {
		end_console_status();
		FILE *out = level == LEVEL_INFO ? stdout : stderr;
		fputs(buf, out);
		fputc('\n', out);
		fflush(out);
	}
	if(log_verbosity >= level) {
		write_log_file(buf);
	}
	if(observer) {
		observer(buf, observer_data);
	}
	if(level != LEVEL_INFO) {
		problem_count++;
		// Truncated to fit; a long message keeps its start.
		strncpy(last_problem, buf, sizeof last_problem - 1);
		last_problem[sizeof last_problem - 1] = 0;
	}
	--depth;
}

}  // namespace

void info(const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	log_message(LEVEL_INFO, "I: ", fmt, ap);
	va_end(ap);
}

void warning(const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	log_message(LEVEL_WARNING, "W: ", fmt, ap);
	va_end(ap);
}

void error(const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	log_message(LEVEL_ERROR, "E: ", fmt, ap);
	va_end(ap);
}

void console_status(const char *fmt, ...)
{
	if(status_on_terminal < 0) status_on_terminal = isatty(fileno(stderr)) ? 1 : 0;
	va_list ap;
	va_start(ap, fmt);
	if(!status_on_terminal) {
		// A file or a pipe keeps every line it is given: a plain line every
		// few seconds, not one written over ten times a second.
		double now = monotonic_ms();
		if(last_plain_status_ms < 0 || now - last_plain_status_ms >= plain_status_interval_ms) {
			last_plain_status_ms = now;
			vfprintf(stderr, fmt, ap);
			fputc('\n', stderr);
			fflush(stderr);
		}
		va_end(ap);
		return;
	}
	vfprintf(stderr, fmt, ap);
	va_end(ap);
	// Erases what a longer line before left, then waits to be written over.
	fputs("\033[K\r", stderr);
	fflush(stderr);
	status_open = true;
}

void set_console_status_terminal(int terminal)
{
	status_on_terminal = terminal;
	last_plain_status_ms = -1;
}

void end_console_status()
{
	if(status_open) {
		fputc('\n', stderr);
		fflush(stderr);
		status_open = false;
	}
}

void set_verbosity(int value) { verbosity = value; }
void set_log_verbosity(int value) { log_verbosity = value; }
int get_verbosity() { return verbosity; }
int get_log_verbosity() { return log_verbosity; }

void set_log_observer(LogObserver obs, void *data)
{
	observer = obs;
	observer_data = data;
}

unsigned long log_problem_count()
{
	return problem_count;
}

const char *last_log_problem()
{
	return last_problem;
}
