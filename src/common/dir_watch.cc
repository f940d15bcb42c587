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
	if(fd != -1) close(fd);
	watches.clear();
	root = dir;
	fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	if(fd == -1) {
		warning("cannot watch %s for changes: %s", dir.c_str(), strerror(errno));
		return false;
	}
	add_tree("");
	if(watches.empty()) {
		warning("cannot watch %s for changes", dir.c_str());
		return false;
	}
	return true;
}

void DirWatch::add_tree(const std::string &rel)
{
	if(std::count(rel.begin(), rel.end(), '/') >= max_depth) return;
	std::string path = rel.empty() ? root : root + "/" + rel;
	int wd = inotify_add_watch(fd, path.c_str(), watch_events);
	if(wd == -1) {
		warning("cannot watch %s for changes: %s", path.c_str(), strerror(errno));
		return;
	}
	watches.push_back({wd, rel});

	DIR *d = opendir(path.c_str());
	if(!d) return;
	while(struct dirent *ent = readdir(d)) {
		if(ent->d_name[0] == '.') continue;
		std::string child = rel.empty() ? ent->d_name : rel + "/" + ent->d_name;
		struct stat st;
		if(stat((root + "/" + child).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
			add_tree(child);
		}
	}
	closedir(d);
}

std::vector<std::string> DirWatch::poll()
{
	std::vector<std::string> changed;
	if(fd == -1) return changed;

	alignas(struct inotify_event) char buf[8192];
	for(;;) {
		ssize_t n = read(fd, buf, sizeof buf);
		if(n <= 0) break;
		for(char *p = buf; p < buf + n;) {
			struct inotify_event *ev = (struct inotify_event*)p;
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
