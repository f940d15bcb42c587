#include "common/shot_folder.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace {

std::string env(const char *name)
{
	const char *v = getenv(name);
	return v ? v : "";
}

// A folder this process may create files in. access() answers EROFS on
// read-only media, for root as well.
bool writable_dir(const std::string &path)
{
	struct stat st;
	return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
		access(path.c_str(), W_OK | X_OK) == 0;
}

// The value of XDG_PICTURES_DIR in a user-dirs file: a quoted path that
// starts with $HOME/ or /. "" when the file has no such line.
std::string pictures_from_user_dirs(const std::string &fname, const std::string &home)
{
	std::ifstream in(fname);
	std::string line;
	const std::string key = "XDG_PICTURES_DIR=\"";
	while(std::getline(in, line)) {
		size_t start = line.find_first_not_of(" \t");
		if(start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
		size_t from = start + key.size();
		size_t end = line.find('"', from);
		if(end == std::string::npos) continue;
		std::string value = line.substr(from, end - from);
		if(value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
			return home + value.substr(5);
		}
		if(!value.empty() && value[0] == '/') return value;
	}
	return "";
}

}  // namespace

std::string pictures_dir()
{
	std::string home = env("HOME");
	std::string config = env("XDG_CONFIG_HOME");
	if(config.empty() && !home.empty()) config = home + "/.config";
	if(!config.empty()) {
		std::string dir = pictures_from_user_dirs(config + "/user-dirs.dirs", home);
		if(!dir.empty()) return dir;
	}
	std::string dir = env("XDG_PICTURES_DIR");
	if(!dir.empty()) return dir;
	return home.empty() ? "" : home + "/Pictures";
}

std::string choose_shot_folder(const std::string &launch)
{
	if(writable_dir(launch.empty() ? "." : launch)) return launch;
	std::string pictures = pictures_dir();
	if(writable_dir(pictures)) return pictures;
	std::string home = env("HOME");
	if(writable_dir(home)) return home;
	return "";
}
