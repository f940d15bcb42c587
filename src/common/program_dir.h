// Where the program file lives and where it was started from: a program
// that carries its show beside itself moves there, and still knows the
// folder its user was in.
#ifndef COMMON_PROGRAM_DIR_H_
#define COMMON_PROGRAM_DIR_H_

#include <string>

// The folder of the running program file (from /proc/self/exe), "" when
// it cannot be found.
std::string program_dir();

// Records the current folder as the one the program was started from and
// then enters dir. Returns false, staying where it is, when dir cannot
// be entered.
bool enter_dir_remembering_launch(const std::string &dir);

// The folder the program was started from when it has moved away from
// it; "" when it never moved (the current folder is the launch folder).
const std::string &launch_dir();

#endif  // COMMON_PROGRAM_DIR_H_
