/*
 * Writes data to <path>.new and renames it over path only when the write and the close both
 * succeeded.
 */
#include "common/file_replace.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "common/log.h"

bool replace_file(const std::string &path, const std::string &data)
{
	std::string tmp = path + ".new";
	FILE *fp = fopen(tmp.c_str(), "wb");
	if(!fp) {
		error("%s: cannot be written: %s", tmp.c_str(), strerror(errno));
		return false;
	}
	bool ok = fwrite(data.data(), 1, data.size(), fp) == data.size();
	// A failed close counts too, since buffered data may only be written there.
	ok = fclose(fp) == 0 && ok;
	if(!ok || rename(tmp.c_str(), path.c_str()) == -1) {
		error("%s: cannot be written: %s", path.c_str(), strerror(errno));
		unlink(tmp.c_str());
		return false;
	}
	return true;
}
