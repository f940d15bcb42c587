// Watching the show directory: files written, saved by renaming or touched
// are reported once each, relative to the directory, in subdirectories too;
// editors' hidden files are not.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/dir_watch.h"

namespace {

// Opens with "w", so an existing file is emptied and rewritten; a failed ASSERT here ends only
// this helper, not the calling test.
void write_file(const std::string &path, const char *text)
{
	FILE *fp = fopen(path.c_str(), "w");
	ASSERT_TRUE(fp) << path;
	fputs(text, fp);
	fclose(fp);
}

TEST(DirWatch, ReportsWrittenRenamedAndTouchedFilesOnce)
{
	char tmpl[] = "/tmp/dir_watch_testXXXXXX";
	// mkdtemp fills in the XXXXXX in place, so tmpl then names the new directory.
	ASSERT_TRUE(mkdtemp(tmpl));
	std::string dir = tmpl;
	mkdir((dir + "/sdr").c_str(), 0755);
	write_file(dir + "/demoscript", "0 END\n");

	DirWatch watch;
	ASSERT_TRUE(watch.start(dir));
	EXPECT_TRUE(watch.poll().empty());

	write_file(dir + "/demoscript", "0 START_PART box\n");
	write_file(dir + "/demoscript", "0 START_PART cyl\n");
	write_file(dir + "/sdr/.fill.glsl.swp", "x");
	write_file(dir + "/sdr/fill.new", "void main() {}\n");
	ASSERT_EQ(rename((dir + "/sdr/fill.new").c_str(), (dir + "/sdr/fill.glsl").c_str()), 0);
	// demoscript, written twice, is reported once. The hidden swap file is left out. The renamed
	// file is reported under both its temporary and final names, each relative to the watched
	// directory.
	EXPECT_EQ(watch.poll(), std::vector<std::string>({"demoscript", "sdr/fill.new", "sdr/fill.glsl"}));

	// A null times argument sets the file's times to now, so touching alone counts as a change.
	utime((dir + "/demoscript").c_str(), 0);
	EXPECT_EQ(watch.poll(), std::vector<std::string>({"demoscript"}));
	// Nothing changed since the last poll, so each change is reported only once.
	EXPECT_TRUE(watch.poll().empty());

	std::filesystem::remove_all(dir);
}

TEST(DirWatch, AMissingDirectoryIsRefused)
{
	DirWatch watch;
	EXPECT_FALSE(watch.start("/nonexistent/show"));
	EXPECT_TRUE(watch.poll().empty());
}

}  // namespace
