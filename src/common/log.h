// The message log: every message gets a "I: ", "W: " or "E: " prefix and goes
// to the console (info to stdout, warnings and errors to stderr) and to the
// log file, each with its own verbosity threshold. Info needs a threshold
// above 2, warning above 1, error above 0. Not thread-safe.
#ifndef COMMON_LOG_H_
#define COMMON_LOG_H_

#if defined(__GNUC__)
#define QUELMAR_PRINTF(a, b) __attribute__((format(printf, a, b)))
#else
#define QUELMAR_PRINTF(a, b)
#endif

void info(const char *fmt, ...) QUELMAR_PRINTF(1, 2);
void warning(const char *fmt, ...) QUELMAR_PRINTF(1, 2);
void error(const char *fmt, ...) QUELMAR_PRINTF(1, 2);

void set_verbosity(int value);      // console threshold, 3 at start
void set_log_verbosity(int value);  // log-file threshold, 4 at start
int get_verbosity();
int get_log_verbosity();

// A status line on the console (the frame rate, the director's title).
// On a terminal it is written to stderr with a carriage return instead of
// its end, so that the next one writes over it; the next message that
// reaches the console ends it first, so that the two never share a line.
// When stderr is a file or a pipe, it is a plain line, at most one every
// few seconds.
void console_status(const char *fmt, ...) QUELMAR_PRINTF(1, 2);
// Ends the status line when one is open; nothing otherwise.
void end_console_status();
// Whether stderr counts as a terminal for the status line (1 or 0); -1
// asks the stream itself, as at start.
void set_console_status_terminal(int terminal);

// Copies at most 255 characters; an empty name restores the default.
void set_log_filename(const char *fname);
// The log file name: the one set, else $QUELMAR_LOG, else
// "/tmp/quelmar.log"; or the user's own name that the log moved to when
// that one was taken by a link or another user's file (common/log_file.h).
const char *get_log_filename();

// Every message, with its prefix, is also handed to the observer when one is
// set (tests capture messages through it). Null removes it.
typedef void (*LogObserver)(const char *message, void *data);
void set_log_observer(LogObserver observer, void *data);

// How many warnings and errors have been logged so far, and the text of the
// last one (with its prefix): a caller that tries something can tell
// whether it went wrong anywhere below it.
unsigned long log_problem_count();
const char *last_log_problem();

#endif  // COMMON_LOG_H_
