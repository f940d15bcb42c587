// A private show directory in which every file of the show's data and
// shaders is a link to the original, except the one left out: for tests of
// what a part does when its content is missing.
#ifndef TEST_SUPPORT_SHOW_WITHOUT_H_
#define TEST_SUPPORT_SHOW_WITHOUT_H_

#include <string>

class ShowWithout {
public:
	// missing is relative to the show directory (a file or a directory);
	// owner keeps the directories of different test programs apart.
	ShowWithout(const std::string &owner, const std::string &missing);
	~ShowWithout();  // removes the directory, never following its links

	const std::string &path() const { return path_; }

private:
	std::string missing_, path_;

	void mirror(const std::string &rel);
};

#endif  // TEST_SUPPORT_SHOW_WITHOUT_H_
