// A private copy of the assembled show directory for tests that run the
// program or its start-up: "quelmar.conf" is a real copy that the test may
// rewrite or delete; every other entry is a symbolic link to the original.
#ifndef TEST_SUPPORT_SHOW_COPY_H_
#define TEST_SUPPORT_SHOW_COPY_H_

#include <string>

class ShowCopy {
public:
	ShowCopy();   // a fresh directory under /tmp
	~ShowCopy();  // removes it

	const std::string &path() const { return path_; }
	// Replaces "quelmar.conf" with the given text.
	void write_config(const std::string &text) const;
	void remove_config() const;
	// Replaces the link to the show's "demoscript" with a file of the given
	// text; a null text leaves no script at all.
	void write_script(const char *text) const;

private:
	std::string path_;
};

// The whole file, or "" when it cannot be read.
std::string read_text_file(const std::string &fname);

#endif  // TEST_SUPPORT_SHOW_COPY_H_
