/*
 * Watches a directory tree with one inotify descriptor: start adds a watch for the root and for
 * each directory walk_tree finds below it, keeping each watch descriptor with its relative path,
 * and poll drains the queued events without blocking and turns each into a file path relative to
 * the root.
 */
#include "common/dir_watch.h"

#include <dirent.h>
#include <errno.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "common/log.h"

namespace {

const uint32_t watch_events = IN_CLOSE_WRITE | IN_MOVED_TO | IN_ATTRIB;
const int max_depth = 8;  // against link loops

}  // namespace

DirWatch::~DirWatch()
{
	if(fd != -1) close(fd);
}

bool DirWatch::start(const std::string &dir)
{
	// Calling start again drops the earlier descriptor together with its watches.
	if(fd != -1) close(fd);
	watches.clear();
	root = dir;
	fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	if(fd == -1) {
		warning("cannot watch %s for changes: %s", dir.c_str(), strerror(errno));
		return false;
	}
	add_dir("");
	walk_tree(root, [this](const std::string &rel, bool is_dir) {
		if(is_dir) add_dir(rel);
	});
	// Empty only when the root and every directory below it failed to be watched.
	if(watches.empty()) {
		warning("cannot watch %s for changes", dir.c_str());
		return false;
	}
	return true;
}

namespace {

void walk_below(const std::string &root, const std::string &rel,
		const std::function<void(const std::string &, bool)> &visit)
{
	// A rel with eight slashes, nine levels down, is not listed, which ends a loop of links.
	if(std::count(rel.begin(), rel.end(), '/') >= max_depth) return;
	DIR *d = opendir(rel.empty() ? root.c_str() : (root + "/" + rel).c_str());
	if(!d) return;
	while(struct dirent *ent = readdir(d)) {
		// Hidden names are editors' swap and backup files, and . and ..
		if(ent->d_name[0] == '.') continue;
		std::string child = rel.empty() ? ent->d_name : rel + "/" + ent->d_name;
		struct stat st;
		// stat follows symbolic links, so a link to a directory is walked as one.
		if(stat((root + "/" + child).c_str(), &st) != 0) continue;
		bool is_dir = S_ISDIR(st.st_mode);
		visit(child, is_dir);
		if(is_dir) walk_below(root, child, visit);
	}
	closedir(d);
}

}  // namespace

void walk_tree(const std::string &root,
		const std::function<void(const std::string &rel, bool is_dir)> &visit)
{
	walk_below(root, "", visit);
}

void DirWatch::add_dir(const std::string &rel)
{
	std::string path = rel.empty() ? root : root + "/" + rel;
	int wd = inotify_add_watch(fd, path.c_str(), watch_events);
	if(wd == -1) {
		warning("cannot watch %s for changes: %s", path.c_str(), strerror(errno));
		return;
	}
	watches.push_back({wd, rel});
}

std::vector<std::string> DirWatch::poll()
{
	std::vector<std::string> changed;
	if(fd == -1) return changed;

	alignas(struct inotify_event) char buf[8192];
	for(;;) {
		ssize_t n = read(fd, buf, sizeof buf);
		// The descriptor is non-blocking: read fails once the queue is empty, which ends the
		// drain.
		if(n <= 0) break;
		for(char *p = buf; p < buf + n;) {
			struct inotify_event *ev = (struct inotify_event*)p;
			// Each event is followed by len bytes of name, so the next event starts after them.
			p += sizeof *ev + ev->len;
			// Hidden names are editors' swap and backup files.
			if(!ev->len || ev->name[0] == '.' || (ev->mask & IN_ISDIR)) continue;
			for(const auto &w : watches) {
				if(w.first != ev->wd) continue;
				std::string rel = w.second.empty() ? ev->name : w.second + "/" + ev->name;
				if(std::find(changed.begin(), changed.end(), rel) == changed.end()) {
					changed.push_back(rel);
				}
			}
		}
	}
	return changed;
}
