/*
 * Builds a directory under the test binary directory that mirrors the show's data and sdr trees.
 * Directories are made for real, and each file is a symbolic link, except the entry named missing.
 * Any leftover of the same name is removed first, and the destructor removes the directory again.
 */
#include "show_without.h"

#include <dirent.h>
#include <ftw.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
	return remove(path);
}

// Links are removed, never followed.
void remove_tree(const std::string &path)
{
	nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace

ShowWithout::ShowWithout(const std::string &owner, const std::string &missing)
	: missing_(missing)
{
	std::string name = missing;
	for(char &ch : name) {
		// Turns the missing path into one name, e.g. data/a.png gives owner_without_data_a_png.
		if(ch == '/' || ch == '.') ch = '_';
	}
	path_ = std::string(TEST_BINARY_DIR) + "/" + owner + "_without_" + name;
	remove_tree(path_);
	mkdir(path_.c_str(), 0755);
	mirror("data");
	mirror("sdr");
}

ShowWithout::~ShowWithout()
{
	remove_tree(path_);
}

void ShowWithout::mirror(const std::string &rel)
{
	std::string src = std::string(SHOW_DIR) + "/" + rel;
	struct stat st;
	// A source that does not exist, or the left-out entry itself, is skipped together with
	// everything below it.
	if(stat(src.c_str(), &st) == -1 || rel == missing_) return;
	std::string dst = path_ + "/" + rel;
	if(!S_ISDIR(st.st_mode)) {
		if(symlink(src.c_str(), dst.c_str()) == -1) perror(dst.c_str());
		return;
	}
	mkdir(dst.c_str(), 0755);
	if(DIR *dir = opendir(src.c_str())) {
		while(struct dirent *ent = readdir(dir)) {
			if(strcmp(ent->d_name, ".") && strcmp(ent->d_name, "..")) {
				mirror(rel + "/" + ent->d_name);
			}
		}
		closedir(dir);
	}
}
