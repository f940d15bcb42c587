/*
 * Joins the test directory, owner, process id and name into one path.
 */
#include "scratch_path.h"

#include <unistd.h>

std::string scratch_path(const std::string &owner, const std::string &name)
{
	return std::string(TEST_BINARY_DIR) + "/" + owner + "_" + std::to_string(getpid()) + "_" + name;
}
