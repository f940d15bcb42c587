// Reading and writing a file whole. A file is written so that no reader,
// and no crash, ever sees half of it: the text goes to a hidden temporary
// file beside it (which directory watchers pass over), flushed to the
// disk, then renamed over the file.
#ifndef COMMON_WHOLE_FILE_H_
#define COMMON_WHOLE_FILE_H_

#include <string>

// The whole file into *text; false (with the reason in *why, when given)
// when it cannot be read.
bool read_file_whole(const std::string &path, std::string *text, std::string *why = 0);

// Writes text to path (to the file a link there points to), keeping the
// file's permissions. False with *why naming the file when it cannot; the
// temporary file is then removed.
bool write_file_whole(const std::string &path, const std::string &text, std::string *why);

#endif  // COMMON_WHOLE_FILE_H_
