// The program against faults of its surroundings: each file of the show
// missing or unreadable in turn, no audio device, a termination signal in
// the middle of the show, and a screenshot that cannot be written. Each
// ends the way the viewer was promised, with a message naming the culprit:
// never a crash, a hang or a silent failure.
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "child_process.h"
#include "program_log.h"
#include "image/image.h"
#include "open_watch.h"
#include "show_copy.h"
#include "show_without.h"
#include "vendra.h"
#include "x_display_hold.h"
#include "x_keys.h"

// After the test framework: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const bool display_held = hold_x_display();

const int win_w = 320, win_h = 240;
const std::string small_config =
	"fullscreen = false\nresolution = 320x240\nbpp = dontcare\nzbuffer = 24\nstencil = 8\n";
// Every part is built at start-up; this ends the show at its first frame.
const std::string quick_script = "0 END\n";
const std::string log_fname = program_log();

// Images the show cannot run without; any other image that is missing is
// reported and replaced by the texture manager, and the show plays on.
const std::set<std::string> images_the_parts_need = {
	"data/img/metal.jpg", "data/img/refmap2.png",
	"data/img/credits.png", "data/img/credits_blur.png",
};

void write_file(const std::string &fname, const std::string &text)
{
	// The show copies hold links to the real show: never write through one.
	unlink(fname.c_str());
	FILE *fp = fopen(fname.c_str(), "w");
	ASSERT_TRUE(fp) << fname;
	fputs(text.c_str(), fp);
	fclose(fp);
}

// True when a line of text starts with prefix and mentions what.
bool line_mentions(const std::string &text, const std::string &prefix, const std::string &what)
{
	size_t start = 0;
	while(start < text.size()) {
		size_t end = text.find('\n', start);
		if(end == std::string::npos) end = text.size();
		std::string line = text.substr(start, end - start);
		if(line.compare(0, prefix.size(), prefix) == 0 && line.find(what) != std::string::npos) {
			return true;
		}
		start = end + 1;
	}
	return false;
}

// ---- each file of the show missing or unreadable ----

// Every file the program opens from the show directory when it starts with
// music on and ends at once, relative to the show directory.
std::vector<std::string> files_read_at_start_up()
{
	ShowCopy show;
	show.write_config(small_config);
	write_file(show.path() + "/demoscript", quick_script);

	OpenWatch watch;
	// The copy's data and shaders are links into the show itself.
	EXPECT_TRUE(watch.add(show.path(), "", false));
	EXPECT_TRUE(watch.add(std::string(SHOW_DIR) + "/data", "data/", true));
	EXPECT_TRUE(watch.add(std::string(SHOW_DIR) + "/sdr", "sdr/", true));
	std::string out, err;
	EXPECT_EQ(run_program(VENDRA_EXE, {}, show.path(), &out, &err), 0) << err;
	const std::set<std::string> &opened = watch.opened();
	return std::vector<std::string>(opened.begin(), opened.end());
}

enum Outcome {
	CANNOT_START,    // status 255, an error names the file
	ENDS,            // status 1 before the show, an error names the file
	PLAYS,           // the show plays to its end, a message names the file
};

Outcome expected_outcome(const std::string &file)
{
	if(file == "quelmar.conf") return CANNOT_START;
	if(file == music_fname) return PLAYS;
	// The tempo the sync rows follow: without it they keep 125 beats a minute.
	if(file == "data/tunesmithy_music.cues") return PLAYS;
	// Where the platforms' flames are born: without it they rise from the
	// emitter alone.
	if(file == "data/curves/fire_sites.curve") return PLAYS;
	if(file.compare(0, 9, "data/img/") == 0 && !images_the_parts_need.count(file)) return PLAYS;
	return ENDS;
}

// Runs the program with file missing, or with a directory in its place
// (unreadable even for root), and checks how it ends.
void expect_fault_handled(const std::string &file, bool directory_in_place)
{
	SCOPED_TRACE(file + (directory_in_place ? " (a directory)" : " (missing)"));
	ShowWithout show("env_faults", file);
	if(file != "quelmar.conf") write_file(show.path() + "/quelmar.conf", small_config);
	write_file(show.path() + "/demoscript", quick_script);
	if(directory_in_place) {
		ASSERT_EQ(mkdir((show.path() + "/" + file).c_str(), 0755), 0);
	}

	std::string out, err;
	int status = run_program(VENDRA_EXE, {}, show.path(), &out, &err);
	switch(expected_outcome(file)) {
	case CANNOT_START:
		EXPECT_EQ(status, 255) << err;
		EXPECT_TRUE(line_mentions(err, "E: ", file)) << err;
		break;
	case ENDS:
		EXPECT_EQ(status, 1) << err;
		EXPECT_TRUE(line_mentions(err, "E: ", file)) << err;
		break;
	case PLAYS:
		EXPECT_EQ(status, 0) << err;
		EXPECT_THAT(out, HasSubstr("I: end\n"));
		EXPECT_TRUE(line_mentions(err, "", file)) << err;
		break;
	}
}

class ShowFiles : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		files = files_read_at_start_up();
		// A discovery that saw nothing would let every check below pass.
		std::set<std::string> seen(files.begin(), files.end());
		for(const std::string &f : {std::string("quelmar.conf"), std::string("demoscript"),
					std::string(music_fname), std::string("data/img/loading.jpg"),
					std::string("sdr/phong_v.glsl")}) {
			EXPECT_TRUE(seen.count(f)) << f;
		}
	}

	static std::vector<std::string> files;
};

std::vector<std::string> ShowFiles::files;

TEST_F(ShowFiles, EachMissingFileEndsOrIsReportedNamingTheFile)
{
	for(const std::string &file : files) {
		// Without its script the program keeps the loading picture; the
		// show-run tests cover that.
		if(file == "demoscript") continue;
		expect_fault_handled(file, false);
	}
}

TEST_F(ShowFiles, AnUnreadableFileOfEachKindIsHandledLikeAMissingOne)
{
	// One file per reader: by extension.
	std::map<std::string, std::string> by_kind;
	for(const std::string &file : files) {
		if(file == "demoscript") continue;
		size_t slash = file.rfind('/');
		size_t dot = file.rfind('.');
		std::string ext = dot != std::string::npos && (slash == std::string::npos || dot > slash) ?
			file.substr(dot) : "";
		by_kind.insert({ext, file});
	}
	EXPECT_GE(by_kind.size(), 7u);
	for(const auto &kind : by_kind) {
		expect_fault_handled(kind.second, true);
	}
}

// ---- the rest of the surroundings ----

class EnvFaults : public ::testing::Test {
protected:
	void SetUp() override
	{
		show_.write_config(small_config);
	}

	ShowCopy show_;
};

TEST_F(EnvFaults, WithoutAnAudioDeviceTheShowPlaysSilently)
{
	write_file(show_.path() + "/demoscript", "0 START_PART intro\n600 END\n");
	ChildProcess vendra(VENDRA_EXE, {}, show_.path(), {"SDL_AUDIODRIVER=no_such_driver"});
	EXPECT_EQ(vendra.wait(), 0) << vendra.stderr_text();
	EXPECT_THAT(vendra.stdout_text(), HasSubstr("I: end\n"));
	std::string log = read_text_file(log_fname);
	// One warning, and no error: nothing went wrong that the viewer can mend.
	EXPECT_THAT(log, HasSubstr("W: no sound device ("));
	EXPECT_THAT(log, HasSubstr("): the show plays without sound\n"));
	EXPECT_THAT(log, Not(HasSubstr("E: ")));
}

TEST_F(EnvFaults, SigtermDuringTheShowShutsItDownWithOne)
{
	// The whole show with music: far longer than the test.
	ChildProcess vendra(VENDRA_EXE, {}, show_.path());
	ASSERT_TRUE(vendra.wait_for_stderr("fps: ")) << vendra.stderr_text();
	vendra.send_signal(SIGTERM);
	EXPECT_EQ(vendra.wait(), 1) << vendra.stderr_text();
	EXPECT_THAT(vendra.stderr_text(),
			HasSubstr("E: It seems this is the end... caught termination signal (SIGTERM), exiting...\n"));
	std::string log = read_text_file(log_fname);
	size_t engine = log.find("I: 3d engine shutting down...");
	ASSERT_NE(engine, std::string::npos) << log;
	EXPECT_NE(log.find("I: Shutting down SDL...", engine), std::string::npos) << log;
}

// ---- keys sent to the program's window ----

TEST_F(EnvFaults, AScreenshotThatCannotBeWrittenIsReportedAndTheShowGoesOn)
{
	// The first screenshot's name is taken by a directory: no one, root
	// included, can write that file.
	struct Blocker {
		std::string path;
		~Blocker() { rmdir(path.c_str()); }  // the show copy removes files only
	} blocked{show_.path() + "/quelmar_shot0000.tga"};
	ASSERT_EQ(mkdir(blocked.path.c_str(), 0755), 0);
	const std::string next = show_.path() + "/quelmar_shot0001.tga";
	// The script's last line is an hour away: the show runs until the
	// viewer quits.
	write_file(show_.path() + "/demoscript", "0 START_PART intro\n3600s END\n");

	XConnection x;
	ASSERT_TRUE(x.get());
	ChildProcess vendra(VENDRA_EXE, {"-m"}, show_.path());
	ASSERT_TRUE(vendra.wait_for_stderr("fps: ")) << vendra.stderr_text();
	Window win = find_window(x.get(), DefaultRootWindow(x.get()), title_str);
	ASSERT_NE(win, 0u);

	// Two screenshots: the first fails, the second takes the next name.
	send_key(x.get(), win, XK_grave);
	send_key(x.get(), win, XK_grave);
	ASSERT_TRUE(vendra.wait_for_stderr("quelmar_shot0000.tga")) << vendra.stderr_text();
	// Frames go on after the failure.
	size_t after = vendra.stderr_text().size();
	ASSERT_TRUE(vendra.wait_for_stderr("fps: ", after)) << vendra.stderr_text();
	send_key(x.get(), win, XK_q);
	EXPECT_EQ(vendra.wait(), 0) << vendra.stderr_text();

	const std::string &err = vendra.stderr_text();
	EXPECT_THAT(err, HasSubstr("W: screen_capture: could not save the screenshot quelmar_shot0000.tga"));
	unsigned long w = 0, h = 0;
	void *shot = load_image(next.c_str(), &w, &h);
	EXPECT_TRUE(shot) << next;
	EXPECT_EQ(w, (unsigned long)win_w);
	EXPECT_EQ(h, (unsigned long)win_h);
	free_image(shot);
}

}  // namespace
