// How long ago the process started, by the kernel's record, so that start-up
// can be timed from before main and the libraries' own loading.
#ifndef COMMON_PROCESS_AGE_H_
#define COMMON_PROCESS_AGE_H_

// Milliseconds since the process started; -1 when /proc cannot tell.
double msec_since_process_start();

#endif  // COMMON_PROCESS_AGE_H_
