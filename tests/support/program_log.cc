/*
 * Resolves the log path once per process, from QUELMAR_LOG or else a per-process file under /tmp.
 */
#include "program_log.h"

#include <stdlib.h>
#include <unistd.h>

const std::string &program_log()
{
	static const std::string name = [] {
		const char *env = getenv("QUELMAR_LOG");
		if(env && *env) return std::string(env);
		std::string own = "/tmp/quelmar_test_program_" + std::to_string(getpid()) + ".log";
		// Exported so the programs the test starts write the same file.
		setenv("QUELMAR_LOG", own.c_str(), 1);
		return own;
	}();
	return name;
}
