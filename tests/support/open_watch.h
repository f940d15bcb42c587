// Records which files are opened in a set of directories while it lives,
// through inotify: for tests that derive what a program reads from what it
// actually opens rather than from a list kept by hand.
#ifndef TEST_SUPPORT_OPEN_WATCH_H_
#define TEST_SUPPORT_OPEN_WATCH_H_

#include <map>
#include <set>
#include <string>

class OpenWatch {
public:
	OpenWatch();
	~OpenWatch();

	OpenWatch(const OpenWatch &) = delete;
	OpenWatch &operator=(const OpenWatch &) = delete;

	// Watches dir and, with recursive, every directory below it; a file
	// opened there is reported as prefix followed by its path below dir.
	// False when a directory cannot be watched.
	bool add(const std::string &dir, const std::string &prefix, bool recursive);

	// The files opened since the watch began (directories excluded), each
	// under its prefix. Reads the events that have arrived so far.
	const std::set<std::string> &opened();

private:
	int fd_ = -1;
	std::map<int, std::string> prefixes_;  // watch descriptor -> prefix
	std::set<std::string> opened_;
};

#endif  // TEST_SUPPORT_OPEN_WATCH_H_
