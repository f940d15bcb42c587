/*
 * Reads the program file's folder from the /proc/self/exe link, and remembers the folder that the
 * last successful enter_dir_remembering_launch left behind.
 */
#include "common/program_dir.h"

#include <limits.h>
#include <unistd.h>

namespace {

std::string launch;

}  // namespace

std::string program_dir()
{
	char path[PATH_MAX];
	ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
	if(n <= 0) return "";
	std::string exe(path, (size_t)n);
	size_t slash = exe.rfind('/');
	if(slash == std::string::npos) return "";
	// For "/quelmar" the slash is at 0, so the folder is "/" rather than an empty string.
	return slash == 0 ? "/" : exe.substr(0, slash);
}

bool enter_dir_remembering_launch(const std::string &dir)
{
	char cwd[PATH_MAX];
	if(!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
	if(dir.empty() || chdir(dir.c_str()) == -1) return false;
	launch = cwd;
	return true;
}

const std::string &launch_dir()
{
	return launch;
}
