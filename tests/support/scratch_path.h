// Names for files a test writes in the build's test directory. CTest runs
// the tests of one program as separate processes side by side, so a fixed
// name would be written by two of them at once: the name carries the
// process id.
#ifndef TEST_SUPPORT_SCRATCH_PATH_H_
#define TEST_SUPPORT_SCRATCH_PATH_H_

#include <string>

// TEST_BINARY_DIR/<owner>_<pid>_<name>
std::string scratch_path(const std::string &owner, const std::string &name);

#endif  // TEST_SUPPORT_SCRATCH_PATH_H_
