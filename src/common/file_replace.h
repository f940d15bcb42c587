// Writing a whole file so that no reader, and no crash, ever sees half of
// it: the data goes to a temporary file beside it ("<path>.new"), which is
// then renamed over the file.
#ifndef COMMON_FILE_REPLACE_H_
#define COMMON_FILE_REPLACE_H_

#include <string>

// False after an error naming the file; the temporary file is removed.
bool replace_file(const std::string &path, const std::string &data);

#endif  // COMMON_FILE_REPLACE_H_
