#include "show_copy.h"

#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

ShowCopy::ShowCopy()
{
	char tmpl[] = "/tmp/vendra_show_XXXXXX";
	if(!mkdtemp(tmpl)) abort();
	path_ = tmpl;

	if(DIR *dir = opendir(SHOW_DIR)) {
		while(struct dirent *ent = readdir(dir)) {
			std::string name = ent->d_name;
			if(name == "." || name == ".." || name == "quelmar.conf") continue;
			std::string src = std::string(SHOW_DIR) + "/" + name;
			if(symlink(src.c_str(), (path_ + "/" + name).c_str()) == -1) abort();
		}
		closedir(dir);
	}
	write_config(read_text_file(std::string(SHOW_DIR) + "/quelmar.conf"));
}

ShowCopy::~ShowCopy()
{
	// Only links and the configuration live here; the links are removed,
	// never followed.
	if(DIR *dir = opendir(path_.c_str())) {
		while(struct dirent *ent = readdir(dir)) {
			if(strcmp(ent->d_name, ".") == 0 || strcmp(ent->d_name, "..") == 0) continue;
			unlink((path_ + "/" + ent->d_name).c_str());
		}
		closedir(dir);
	}
	rmdir(path_.c_str());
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
