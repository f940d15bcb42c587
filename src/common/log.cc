#include "common/log.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

namespace {

const char *const default_log_fname = "/tmp/quelmar.log";

int verbosity = 3;
int log_verbosity = 4;
char log_fname[256];
char err_buf[4096];

LogObserver observer;
void *observer_data;
unsigned long problem_count;  // warnings and errors so far
char last_problem[512];

enum Level { LEVEL_INFO = 3, LEVEL_WARNING = 2, LEVEL_ERROR = 1 };

void write_log_file(const char *msg)
{
	const char *fname = get_log_filename();
	FILE *fp = fopen(fname, "a");
	if(!fp) {
		// Keep the warning about the file itself away from the file.
		int saved = log_verbosity;
		log_verbosity = 0;
		warning("could not open %s for writing", fname);
		log_verbosity = saved;
		return;
	}
	setvbuf(fp, 0, _IONBF, 0);
	fputs(msg, fp);
	fputc('\n', fp);
	fclose(fp);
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

void set_verbosity(int value) { verbosity = value; }
void set_log_verbosity(int value) { log_verbosity = value; }
int get_verbosity() { return verbosity; }
int get_log_verbosity() { return log_verbosity; }

void set_log_filename(const char *fname)
{
	if(!fname) fname = "";
	strncpy(log_fname, fname, sizeof log_fname - 1);
	log_fname[sizeof log_fname - 1] = 0;
}

const char *get_log_filename()
{
	return log_fname[0] ? log_fname : default_log_fname;
}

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
