/*
 * Builds a fresh directory under /tmp that mirrors SHOW_DIR through symbolic links, except
 * quelmar.conf, which is written as a real file copied from the show's own. The destructor deletes
 * the whole tree without following links. write_config, remove_config and write_script change only
 * entries inside that directory, never the show.
 */
#include "show_copy.h"

#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

ShowCopy::ShowCopy()
{
	char tmpl[] = "/tmp/vendra_show_XXXXXX";
	// mkdtemp fills in the X's in place; if it fails, the test process aborts.
	if(!mkdtemp(tmpl)) abort();
	path_ = tmpl;

	if(DIR *dir = opendir(SHOW_DIR)) {
		while(struct dirent *ent = readdir(dir)) {
			std::string name = ent->d_name;
			// quelmar.conf is skipped here so that write_config below makes it a regular file, not
			// a link into the show.
			if(name == "." || name == ".." || name == "quelmar.conf") continue;
			std::string src = std::string(SHOW_DIR) + "/" + name;
			if(symlink(src.c_str(), (path_ + "/" + name).c_str()) == -1) abort();
		}
		closedir(dir);
	}
	// An unreadable original gives an empty config file, since read_text_file returns "" then.
	write_config(read_text_file(std::string(SHOW_DIR) + "/quelmar.conf"));
}

namespace {

// Removes what a test left in dir: files and links (never followed), and
// directories of its own with what they hold.
void remove_tree(const std::string &dir)
{
	if(DIR *d = opendir(dir.c_str())) {
		while(struct dirent *ent = readdir(d)) {
			if(strcmp(ent->d_name, ".") == 0 || strcmp(ent->d_name, "..") == 0) continue;
			std::string path = dir + "/" + ent->d_name;
			struct stat st;
			// lstat, not stat: a link to a directory is unlinked rather than descended into.
			if(lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
				remove_tree(path);
			} else {
				unlink(path.c_str());
			}
		}
		closedir(d);
	}
	// Runs after the loop so the directory is already empty when it is removed.
	rmdir(dir.c_str());
}

}  // namespace

ShowCopy::~ShowCopy()
{
	remove_tree(path_);
}

void ShowCopy::write_config(const std::string &text) const
{
	std::ofstream out(path_ + "/quelmar.conf", std::ios::binary | std::ios::trunc);
	out << text;
}

void ShowCopy::remove_config() const
{
	unlink((path_ + "/quelmar.conf").c_str());
}

void ShowCopy::write_script(const char *text) const
{
	std::string fname = path_ + "/demoscript";
	unlink(fname.c_str());  // a link: writing through it would change the show
	if(!text) return;
	std::ofstream out(fname, std::ios::binary | std::ios::trunc);
	out << text;
}

std::string read_text_file(const std::string &fname)
{
	std::ifstream in(fname, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}
