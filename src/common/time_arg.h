// Show times as people type them on a command line: seconds ("12.5"),
// minutes and seconds ("1:02.5") or milliseconds ("12500ms").
#ifndef COMMON_TIME_ARG_H_
#define COMMON_TIME_ARG_H_

// Milliseconds, or -1 when the text is none of the three forms (or beyond
// a billion milliseconds).
long parse_time_arg(const char *str);

// The form the director shows: "m:ss.mmm".
void format_show_time(unsigned long msec, char *buf, int size);

#endif  // COMMON_TIME_ARG_H_
