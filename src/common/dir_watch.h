// Tells which files under a directory tree have been written, through
// inotify: a file counts once it is closed after writing, or moved or
// linked into place (as editors save). Polling never blocks.
#ifndef COMMON_DIR_WATCH_H_
#define COMMON_DIR_WATCH_H_

#include <functional>
#include <string>
#include <vector>

// Calls visit with the path (relative to root) of every file below root,
// symbolic links followed, hidden names skipped, and with is_dir true for
// every directory below it, before its contents.
void walk_tree(const std::string &root,
		const std::function<void(const std::string &rel, bool is_dir)> &visit);

class DirWatch {
public:
	DirWatch() = default;
	~DirWatch();
	DirWatch(const DirWatch &) = delete;
	DirWatch &operator=(const DirWatch &) = delete;

	// Watches dir and every directory below it (symbolic links followed,
	// as the show directory is often made of them). False after a warning
	// when inotify is not available or dir cannot be watched.
	bool start(const std::string &dir);
	// The files written since the last call, as paths relative to the
	// watched directory, each once, in the order first seen.
	std::vector<std::string> poll();

private:
	void add_dir(const std::string &rel);

	int fd = -1;
	std::string root;
	std::vector<std::pair<int, std::string>> watches;  // watch descriptor, relative directory
};

#endif  // COMMON_DIR_WATCH_H_
