#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "common/log.h"
#include "common/log_file.h"
#include "file_3ds.h"
#include "log_capture.h"

namespace {

void write_file(const std::string &fname, const std::string &text)
{
	std::ofstream out(fname);
	out << text;
}

std::string read_file(const std::string &fname)
{
	std::ifstream in(fname);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

TEST(Log, PrefixesAndFileOutput)
{
	LogCapture cap;
	std::string fname = std::string(TEST_BINARY_DIR) + "/log_test.log";
	remove(fname.c_str());
	set_log_filename(fname.c_str());

	info("value %d", 42);
	warning("careful");
	error("broken %s", "thing");

	EXPECT_EQ(read_file(fname), "I: value 42\nW: careful\nE: broken thing\n");
	ASSERT_EQ(cap.messages().size(), 3u);
	EXPECT_EQ(cap.messages()[0], "I: value 42");
	set_log_filename("");
}

TEST(Log, ThresholdsAreSeparate)
{
	LogCapture cap;
	std::string fname = std::string(TEST_BINARY_DIR) + "/log_test_thr.log";
	remove(fname.c_str());
	set_log_filename(fname.c_str());

	// Console verbosity 2 silences info on the console; the file still gets it.
	set_verbosity(2);
	testing::internal::CaptureStdout();
	info("quiet on console");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	EXPECT_EQ(read_file(fname), "I: quiet on console\n");

	// Log verbosity 1 keeps only errors in the file.
	set_log_verbosity(1);
	warning("not in file");
	error("in file");
	EXPECT_EQ(read_file(fname), "I: quiet on console\nE: in file\n");
	set_log_verbosity(4);
	set_log_filename("");
}

TEST(Log, UnwritableLogFileWarnsOnConsoleOnly)
{
	LogCapture cap;
	set_log_filename("/nonexistent-dir/quelmar.log");
	testing::internal::CaptureStderr();
	error("lost");
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("E: lost"), std::string::npos);
	EXPECT_NE(err.find("W: could not open /nonexistent-dir/quelmar.log for writing"), std::string::npos);
	set_log_filename("");
}

// Every message tries the log file again; the warning that it cannot be
// opened is said once, and again only after the file has worked.
TEST(Log, AnUnopenableLogFileIsWarnedAboutOnce)
{
	LogCapture cap;
	const char *warned = "W: could not open /nonexistent-dir/once.log for writing";
	set_log_filename("/nonexistent-dir/once.log");
	for(int i = 0; i < 5; i++) info("line %d", i);
	error("and an error");
	EXPECT_EQ(cap.count(warned), 1) << cap.joined();
	EXPECT_EQ(cap.count("I: line"), 5);

	std::string fname = std::string(TEST_BINARY_DIR) + "/log_test_once.log";
	set_log_filename(fname.c_str());
	info("the log works again");
	set_log_filename("/nonexistent-dir/once.log");
	info("and fails again");
	info("and still fails");
	EXPECT_EQ(cap.count(warned), 2) << cap.joined();
	set_log_filename("");
}

// On a terminal the frame rate's status line stays open for the next one
// to write over; a message to the console ends it first, whichever stream
// it goes to. Sent to a file, it is a plain line now and then instead.
TEST(Log, AMessageEndsTheStatusLineFirst)
{
	LogCapture cap;
	testing::internal::CaptureStderr();
	set_console_status_terminal(1);
	console_status("fps: %.1f", 59.5);
	console_status("fps: %.1f", 60.0);
	info("end");
	warning("careful");
	console_status("fps: %.1f", 61.0);
	end_console_status();
	end_console_status();
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
			"fps: 59.5\033[K\rfps: 60.0\033[K\r\nW: careful\nfps: 61.0\033[K\r\n");

	testing::internal::CaptureStderr();
	set_console_status_terminal(0);
	for(int i = 0; i < 20; i++) console_status("fps: %d", i);
	warning("careful");
	end_console_status();
	std::string plain = testing::internal::GetCapturedStderr();
	set_console_status_terminal(-1);
	EXPECT_EQ(plain.compare(0, 7, "fps: 0\n"), 0) << plain;
	EXPECT_NE(plain.find("\nW: careful\n"), std::string::npos) << plain;
	EXPECT_EQ(plain.find_first_of("\r\033"), std::string::npos) << plain;
}

// Sets an environment variable (null: unsets it) for the object's life.
class EnvVar {
public:
	EnvVar(const char *name, const char *value) : name_(name)
	{
		const char *old = getenv(name);
		had_ = old != 0;
		if(had_) old_ = old;
		set(value);
	}
	~EnvVar() { set(had_ ? old_.c_str() : 0); }

private:
	void set(const char *value)
	{
		if(value) {
			setenv(name_, value, 1);
		} else {
			unsetenv(name_);
		}
	}
	const char *name_;
	bool had_;
	std::string old_;
};

TEST(Log, DefaultFileNameAndTruncatedName)
{
	EnvVar no_env("QUELMAR_LOG", 0);
	set_log_filename("");
	EXPECT_STREQ(get_log_filename(), "/tmp/quelmar.log");
	std::string longname(400, 'a');
	set_log_filename(longname.c_str());
	EXPECT_EQ(std::string(get_log_filename()).size(), 255u);
	set_log_filename("");
}

TEST(Log, QuelmarLogNamesTheFileUnlessANameIsSet)
{
	TempDir dir;
	EnvVar env("QUELMAR_LOG", dir.file("from_env.log").c_str());
	set_log_filename("");
	EXPECT_EQ(get_log_filename(), dir.file("from_env.log"));
	error("to the environment's file");
	EXPECT_EQ(read_file(dir.file("from_env.log")), "E: to the environment's file\n");

	set_log_filename(dir.file("set.log").c_str());
	error("to the set file");
	EXPECT_EQ(read_file(dir.file("set.log")), "E: to the set file\n");
	set_log_filename("");
}

std::string own_name(const TempDir &dir)
{
	return dir.file(("quelmar-" + std::to_string(geteuid()) + ".log").c_str());
}

// What another user, or an accident, may have put at the log's name in a
// folder open to all. The log never writes through it, and moves to the
// user's own name beside it; emptying the log at a new run leaves it alone
// too.
TEST(Log, ANameTakenByAnotherIsLeftAloneAndTheLogMoves)
{
	const std::string precious = "a file of the user's, not to be touched\n";
	struct Case {
		const char *what;
		bool needs_root;  // to hand a file to another user
		std::function<void(const TempDir &, const std::string &log)> plant;
	} cases[] = {
		{"symbolic link to a file of the user's", false,
			[&](const TempDir &dir, const std::string &log) {
				write_file(dir.file("victim"), precious);
				ASSERT_EQ(symlink(dir.file("victim").c_str(), log.c_str()), 0);
			}},
		{"dangling symbolic link", false,
			[&](const TempDir &dir, const std::string &log) {
				ASSERT_EQ(symlink(dir.file("victim").c_str(), log.c_str()), 0);
			}},
		{"hard link to a file of the user's", false,
			[&](const TempDir &dir, const std::string &log) {
				write_file(dir.file("victim"), precious);
				ASSERT_EQ(link(dir.file("victim").c_str(), log.c_str()), 0);
			}},
		{"another user's file", true,
			[&](const TempDir &, const std::string &log) {
				write_file(log, precious);
				ASSERT_EQ(chown(log.c_str(), 65534, 65534), 0);  // nobody
			}},
		{"named pipe without a reader", false,
			[&](const TempDir &, const std::string &log) {
				ASSERT_EQ(mkfifo(log.c_str(), 0666), 0);
			}},
	};
	for(const Case &c : cases) {
		SCOPED_TRACE(c.what);
		if(c.needs_root && geteuid() != 0) {
			printf("skipped without root: %s\n", c.what);
			continue;
		}
		TempDir dir;
		std::string log = dir.file("quelmar.log");
		c.plant(dir, log);
		struct stat planted;
		ASSERT_EQ(lstat(log.c_str(), &planted), 0);

		LogCapture cap;
		set_log_filename(log.c_str());
		clear_log_file();
		info("first");
		info("second");
		clear_log_file();
		info("after the new start");

		struct stat now;
		ASSERT_EQ(lstat(log.c_str(), &now), 0);
		EXPECT_EQ(now.st_mode, planted.st_mode);
		EXPECT_EQ(now.st_uid, planted.st_uid);
		EXPECT_EQ(now.st_size, planted.st_size);
		if(access(dir.file("victim").c_str(), F_OK) == 0) {
			EXPECT_EQ(read_file(dir.file("victim")), precious);
		}

		EXPECT_EQ(get_log_filename(), own_name(dir));
		EXPECT_EQ(read_file(own_name(dir)), "I: after the new start\n");
		// Said once, when the log moved.
		EXPECT_EQ(cap.count("W: " + log + " is not the user's own"), 1) << cap.joined();
		EXPECT_EQ(cap.count("logging to " + own_name(dir) + " instead"), 1);
		set_log_filename("");
	}
}

TEST(Log, WhenTheOwnNameIsTakenTooTheLogGoesToTheRuntimeFolder)
{
	TempDir dir;
	std::string log = dir.file("quelmar.log");
	ASSERT_EQ(symlink("/dev/null", log.c_str()), 0);
	ASSERT_EQ(symlink("/dev/null", own_name(dir).c_str()), 0);
	ASSERT_EQ(mkdir(dir.file("run").c_str(), 0700), 0);
	EnvVar runtime("XDG_RUNTIME_DIR", dir.file("run").c_str());

	LogCapture cap;
	set_log_filename(log.c_str());
	warning("kept");
	EXPECT_EQ(get_log_filename(), dir.file("run/quelmar.log"));
	EXPECT_NE(read_file(dir.file("run/quelmar.log")).find("W: kept\n"), std::string::npos);
	set_log_filename("");
}

}  // namespace
