/*
 * Watches directories with inotify for IN_OPEN events and maps each watch descriptor to the prefix
 * under which files opened there are reported. opened drains the pending events into a set, so
 * repeated opens of one file count once.
 */
#include "open_watch.h"

#include <dirent.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

OpenWatch::OpenWatch()
{
	// Non-blocking: opened() takes what has arrived and returns.
	fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

OpenWatch::~OpenWatch()
{
	if(fd_ != -1) close(fd_);
}

bool OpenWatch::add(const std::string &dir, const std::string &prefix, bool recursive)
{
	if(fd_ == -1) return false;
	int wd = inotify_add_watch(fd_, dir.c_str(), IN_OPEN);
	if(wd == -1) return false;
	prefixes_[wd] = prefix;
	if(!recursive) return true;

	DIR *d = opendir(dir.c_str());
	if(!d) return false;
	bool ok = true;
	while(struct dirent *ent = readdir(d)) {
		if(strcmp(ent->d_name, ".") == 0 || strcmp(ent->d_name, "..") == 0) continue;
		std::string path = dir + "/" + ent->d_name;
		struct stat st;
		if(lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
			// Each subdirectory gets its own watch with an extended prefix; for example, prefix
			// "data/" and subdirectory "img" give "data/img/". A failure below is recorded in ok,
			// but the other subdirectories are still added.
			ok = add(path, prefix + ent->d_name + "/", true) && ok;
		}
	}
	closedir(d);
	return ok;
}

const std::set<std::string> &OpenWatch::opened()
{
	alignas(struct inotify_event) char buf[8192];
	ssize_t len;
	// The loop ends when the non-blocking read finds nothing more.
	while(fd_ != -1 && (len = read(fd_, buf, sizeof buf)) > 0) {
		for(char *p = buf; p < buf + len;) {
			const struct inotify_event *ev = reinterpret_cast<const struct inotify_event *>(p);
			if(ev->len && !(ev->mask & IN_ISDIR)) {
				auto it = prefixes_.find(ev->wd);
				if(it != prefixes_.end()) opened_.insert(it->second + ev->name);
			}
			// Events vary in length: each is the fixed header plus len bytes of name.
			p += sizeof(struct inotify_event) + ev->len;
		}
	}
	return opened_;
}
