/*
 * Gives in-process GL tests a temporary working directory and a context. The previous directory
 * and the scratch path are kept in file-level strings so close_gl_scratch can undo both. close
 * destroys the context first, then changes back to the previous directory, then removes the
 * scratch directory.
 */
#include "gl_scratch.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "common/log.h"
#include "quelmar/gfx_context.h"

namespace {

std::string scratch_dir;
std::string old_dir;
std::string log_name;

}  // namespace

bool open_gl_scratch(int w, int h, std::string *dir)
{
	return open_gl_scratch_with(any_window_parameters(w, h, false), dir);
}

bool open_gl_scratch_with(const GraphicsInitParameters &gip, std::string *dir)
{
	char cwd[PATH_MAX];
	if(!getcwd(cwd, sizeof cwd)) return false;
	old_dir = cwd;

	char tmpl[] = "/tmp/quelmar_gltest_XXXXXX";
	if(!mkdtemp(tmpl) || chdir(tmpl) == -1) {
		perror("open_gl_scratch");
		return false;
	}
	scratch_dir = tmpl;
	if(dir) *dir = scratch_dir;

	// Context creation removes the log file: never let that be the real one.
	log_name = scratch_dir + "/quelmar.log";
	// log_name is a file-level string, so the pointer passed here stays valid after this function
	// returns.
	set_log_filename(log_name.c_str());

	if(!create_graphics_context(gip)) {
		fprintf(stderr, "open_gl_scratch: could not create the graphics context\n");
		return false;
	}
	return true;
}

void close_gl_scratch()
{
	destroy_graphics_context();
	// old_dir is empty when open never ran or failed at getcwd, and then there is no directory to
	// return to.
	if(!old_dir.empty() && chdir(old_dir.c_str()) == -1) {
		perror("close_gl_scratch");
	}
	if(!scratch_dir.empty()) {
		std::string cmd = "rm -rf '" + scratch_dir + "'";
		if(system(cmd.c_str()) != 0) {
			fprintf(stderr, "close_gl_scratch: could not remove %s\n", scratch_dir.c_str());
		}
		// Cleared so that a second close does not try to remove the directory again.
		scratch_dir.clear();
	}
}

void write_text(const std::string &fname, const std::string &text)
{
	FILE *fp = fopen(fname.c_str(), "w");
	if(!fp) {
		perror(fname.c_str());
		return;
	}
	fputs(text.c_str(), fp);
	fclose(fp);
}
