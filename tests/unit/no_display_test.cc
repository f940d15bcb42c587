// Started where there is no X display to open, the program says so in one
// line that names the display, and ends with status 255 before it tries
// anything else (no SDL fallback driver, no sound device, no show).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "child_process.h"
#include "fxwt/x_display.h"

namespace {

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

	void set(const char *value)
	{
		if(value) {
			setenv(name_, value, 1);
		} else {
			unsetenv(name_);
		}
	}

private:
	const char *name_;
	bool had_;
	std::string old_;
};

bool exists(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0;
}

// A display number no X server has taken: neither its socket nor its lock.
std::string unused_display()
{
	for(int n = 99; n < 1000; n++) {
		std::string num = std::to_string(n);
		if(!exists("/tmp/.X11-unix/X" + num) && !exists("/tmp/.X" + num + "-lock")) return ":" + num;
	}
	return ":999";
}

const std::string hint = "is an X server or Xwayland running? (set DISPLAY)";

TEST(NoDisplay, TheProgramSaysSoInOneLineAndEndsWith255)
{
	const std::string unused = unused_display();
	const std::string not_set = "E: cannot open the X display (DISPLAY is not set): " + hint;
	struct Case {
		const char *what;
		const char *display;  // null: unset
		std::string line;
	} cases[] = {
		{"unset", nullptr, not_set},
		{"empty", "", not_set},
		{"no server there", unused.c_str(), "E: cannot open the X display \"" + unused + "\": " + hint},
		{"not a display name", "nowhere", "E: cannot open the X display \"nowhere\": " + hint},
	};
	EnvVar driver("SDL_VIDEODRIVER", nullptr);
	EnvVar display("DISPLAY", nullptr);
	for(const Case &c : cases) {
		SCOPED_TRACE(c.what);
		display.set(c.display);
		// Standard output on the pipe too: the line must be all the console holds.
		ChildProcess vendra(VENDRA_EXE, {}, SHOW_DIR, {}, true);
		EXPECT_EQ(vendra.wait_or_kill(120), 255);
		EXPECT_EQ(vendra.stderr_text(), c.line + "\n");
	}
}

TEST(NoDisplay, ADriverWithoutXIsLetThrough)
{
	EnvVar display("DISPLAY", nullptr);
	std::string problem;
	{
		EnvVar driver("SDL_VIDEODRIVER", "dummy");
		EXPECT_TRUE(fxwt::x_display_hold(&problem));
		EXPECT_EQ(problem, "");
		fxwt::x_display_release();
	}
	EnvVar driver("SDL_VIDEODRIVER", "x11");
	EXPECT_FALSE(fxwt::x_display_hold(&problem));
	EXPECT_NE(problem.find("DISPLAY is not set"), std::string::npos) << problem;
}

}  // namespace
