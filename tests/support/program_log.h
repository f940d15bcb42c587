// The log that the programs a test starts write, and that a start-up inside
// the test process writes too: $QUELMAR_LOG, which CTest sets to a file of
// each test's own, so that a test never reads another program's lines. Run
// by hand without the variable, the test process picks a file of its own
// under /tmp and sets the variable for what it starts.
#ifndef TEST_SUPPORT_PROGRAM_LOG_H_
#define TEST_SUPPORT_PROGRAM_LOG_H_

#include <string>

const std::string &program_log();

#endif  // TEST_SUPPORT_PROGRAM_LOG_H_
