// A script line's arguments split at blanks into the null-terminated array
// the script commands and effects take.
#ifndef TEST_SUPPORT_SCRIPT_ARGS_H_
#define TEST_SUPPORT_SCRIPT_ARGS_H_

#include <string>
#include <vector>

class Args {
public:
	explicit Args(const std::string &line);
	// The pointers point into this object: it is neither copied nor moved.
	Args(const Args &) = delete;
	Args &operator=(const Args &) = delete;

	const char **get() { return ptrs.data(); }
	const char *first() const { return ptrs[0]; }
	// All but the first word.
	const char **rest() { return ptrs.data() + (ptrs[0] ? 1 : 0); }

private:
	std::vector<std::string> words;
	std::vector<const char*> ptrs;
};

#endif  // TEST_SUPPORT_SCRIPT_ARGS_H_
