// Death tests of a part whose content is missing: built in a copy of the
// show directory without one file, the part must end the program with
// status 1 and a message that names the file.
#ifndef TEST_SUPPORT_MISSING_CONTENT_H_
#define TEST_SUPPORT_MISSING_CONTENT_H_

#include <stdlib.h>

#include <string>

struct MissingCase {
	const char *file;                         // relative to the show directory
	void (*replace)(const std::string &dir);  // puts a broken file in its place, or null
	void (*build)(const std::string &dir);    // build_part_in<SomePart>
	const char *message;                      // expected on the standard error stream
};

// In the death-test child: makes dir the current directory and the log's
// place, opens a window, and sends the standard output (where some parts
// shout) to the standard error stream. Exits with 100 or 101 on failure.
void enter_show_dir(const std::string &dir);

template <class P>
void build_part_in(const std::string &dir)
{
	enter_show_dir(dir);
	P part;
	exit(102);  // not reached when the part ends the program
}

// Builds the case's part on a show without its file (owner keeps the
// directories of different test programs apart) and expects the exit.
void expect_missing_content_exit(const MissingCase &c, const char *owner);

#endif  // TEST_SUPPORT_MISSING_CONTENT_H_
