// Where screenshots go: the launch folder when it can be written, else the
// pictures folder the user-dirs file names, else the home folder; and the
// program's own folder, found from the running file.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/program_dir.h"
#include "common/shot_folder.h"

namespace {

// A home folder of its own under /tmp, with HOME, XDG_CONFIG_HOME and
// XDG_PICTURES_DIR set for the test and given back after it.
class ShotFolderTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		char tmpl[] = "/tmp/vendra_home_XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		home_ = tmpl;
		for(const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_PICTURES_DIR"}) {
			const char *v = getenv(name);
			saved_.push_back(v ? std::make_pair(true, std::string(v)) : std::make_pair(false, std::string()));
		}
		setenv("HOME", home_.c_str(), 1);
		unsetenv("XDG_CONFIG_HOME");
		unsetenv("XDG_PICTURES_DIR");
	}
	void TearDown() override
	{
		const char *names[] = {"HOME", "XDG_CONFIG_HOME", "XDG_PICTURES_DIR"};
		for(size_t i = 0; i < saved_.size(); i++) {
			if(saved_[i].first) setenv(names[i], saved_[i].second.c_str(), 1);
			else unsetenv(names[i]);
		}
		std::string cmd = "rm -rf '" + home_ + "'";
		EXPECT_EQ(system(cmd.c_str()), 0);
	}

	void write_user_dirs(const std::string &config_dir, const std::string &text)
	{
		mkdir(config_dir.c_str(), 0755);
		std::ofstream(config_dir + "/user-dirs.dirs") << text;
	}

	std::string home_;
	std::vector<std::pair<bool, std::string>> saved_;
};

TEST_F(ShotFolderTest, PicturesFolderFromTheUserDirsFileTheEnvironmentOrTheHome)
{
	EXPECT_EQ(pictures_dir(), home_ + "/Pictures");
	setenv("XDG_PICTURES_DIR", "/srv/shots", 1);
	EXPECT_EQ(pictures_dir(), "/srv/shots");

	// The file has the last word, as for xdg-user-dir; comments and other
	// keys are passed over, and $HOME is the home folder.
	write_user_dirs(home_ + "/.config",
			"# written by xdg-user-dirs-update\n"
			"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
			"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
	EXPECT_EQ(pictures_dir(), home_ + "/Bilder");

	setenv("XDG_CONFIG_HOME", (home_ + "/cfg").c_str(), 1);
	write_user_dirs(home_ + "/cfg", "XDG_PICTURES_DIR=\"/data/pictures\"\n");
	EXPECT_EQ(pictures_dir(), "/data/pictures");
	// A value neither under $HOME nor absolute is not a folder name.
	write_user_dirs(home_ + "/cfg", "XDG_PICTURES_DIR=\"Pictures\"\n");
	EXPECT_EQ(pictures_dir(), "/srv/shots");
}

TEST_F(ShotFolderTest, FirstWritableOfLaunchPicturesAndHome)
{
	// The current folder here is the test's working folder, which it writes.
	EXPECT_EQ(choose_shot_folder(""), "");
	EXPECT_EQ(choose_shot_folder(home_), home_);

	// A launch folder that cannot be written (here: none at all) gives
	// way to the pictures folder when there is one, else to the home.
	const std::string gone = home_ + "/gone";
	EXPECT_EQ(choose_shot_folder(gone), home_);
	ASSERT_EQ(mkdir((home_ + "/Pictures").c_str(), 0755), 0);
	EXPECT_EQ(choose_shot_folder(gone), home_ + "/Pictures");

	// A file where a folder should be is no folder.
	std::ofstream(home_ + "/file") << "x";
	EXPECT_EQ(choose_shot_folder(home_ + "/file"), home_ + "/Pictures");

	setenv("HOME", gone.c_str(), 1);
	EXPECT_EQ(choose_shot_folder(gone), "");
}

TEST(ProgramDirTest, TheRunningFilesFolderAndTheLaunchFolderAfterMoving)
{
	char exe[4096];
	ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
	ASSERT_GT(n, 0);
	std::string path(exe, (size_t)n);
	EXPECT_EQ(program_dir(), path.substr(0, path.rfind('/')));

	EXPECT_EQ(launch_dir(), "");
	char cwd[4096];
	ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
	EXPECT_FALSE(enter_dir_remembering_launch("/nonexistent/folder"));
	EXPECT_EQ(launch_dir(), "");
	ASSERT_TRUE(enter_dir_remembering_launch("/"));
	EXPECT_EQ(launch_dir(), cwd);
	char now[4096];
	ASSERT_NE(getcwd(now, sizeof now), nullptr);
	EXPECT_STREQ(now, "/");
	ASSERT_EQ(chdir(cwd), 0);
}

}  // namespace
