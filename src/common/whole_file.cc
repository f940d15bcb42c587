/*
 * Reads a file whole through stdio, and writes one by way of a hidden ".NAME.saving" file in the
 * same folder. That file is flushed, synced, given the old file's mode bits and renamed over the
 * target, so the target holds either the old text or the new.
 */
#include "common/whole_file.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

bool read_file_whole(const std::string &path, std::string *text, std::string *why)
{
	FILE *fp = fopen(path.c_str(), "rb");
	if(!fp) {
		if(why) *why = strerror(errno);
		return false;
	}
	text->clear();
	char buf[4096];
	size_t n;
	while((n = fread(buf, 1, sizeof buf, fp)) > 0) text->append(buf, n);
	bool ok = !ferror(fp);
	fclose(fp);
	if(!ok && why) *why = "read error";
	return ok;
}

bool write_file_whole(const std::string &given, const std::string &text, std::string *why)
{
	// A file that is a link to one kept elsewhere is written there.
	char *real = realpath(given.c_str(), 0);
	std::string path = real ? real : given;
	free(real);
	size_t slash = path.rfind('/');
	std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
	// For "/show/a.curve" the temporary is "/show/.a.curve.saving"; keeping it in the target's
	// folder keeps the rename within one file system, as rename requires.
	std::string tmp = dir + "." + path.substr(dir.size()) + ".saving";
	struct stat st;
	bool had = stat(path.c_str(), &st) == 0;
	FILE *fp = fopen(tmp.c_str(), "wb");
	if(!fp) {
		*why = tmp + ": cannot be written (" + strerror(errno) + ")";
		return false;
	}
	bool ok = fwrite(text.data(), 1, text.size(), fp) == text.size();
	ok = fflush(fp) == 0 && ok;
	ok = fsync(fileno(fp)) == 0 && ok;
	ok = fclose(fp) == 0 && ok;
	if(ok && had) chmod(tmp.c_str(), st.st_mode & 07777);
	if(!ok || rename(tmp.c_str(), path.c_str()) != 0) {
		*why = path + ": cannot be written (" + strerror(errno) + ")";
		unlink(tmp.c_str());
		return false;
	}
	return true;
}
