// Frame sizes as people type them on a command line: "1920x1080", or
// "desktop" for the desktop's own size.
#ifndef COMMON_SIZE_ARG_H_
#define COMMON_SIZE_ARG_H_

// Reads "WIDTHxHEIGHT" (whole numbers from 16 to 16384 each) into w and h,
// or "desktop" as 0 by 0. Returns false, leaving w and h alone, for
// anything else.
bool parse_size_arg(const char *str, int *w, int *h);

#endif  // COMMON_SIZE_ARG_H_
