// The director's timeline, driven as a show maker drives it: its lanes lit
// where the parts run, the playhead following seeks, clicks that seek,
// drags of a part's end that rewrite only that line of the script, a cut
// rolled with every line that makes it, undone and redone byte for byte,
// refused drags that leave the file alone, and
// none of it in screenshots or in the frames of a sequence.
#include <dirent.h>
#include <stdlib.h>

#include <set>
#include <string>
#include <vector>

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "director/director.h"
#include "director/director_notice.h"
#include "director/frame_strip.h"
#include "director/timeline.h"
#include "dsys/dsys.h"
#include "dsys/part.h"
#include "events.h"
#include "frame_pixels.h"
#include "gl_scratch.h"
#include "image/image.h"
#include "log_capture.h"
#include "quelmar/draw.h"
#include "show_copy.h"

namespace {

double fake_now;
double read_fake_now() { return fake_now; }

class Blank : public dsys::Part {
public:
	explicit Blank(const char *name) : Part(name) {}

protected:
	void draw_part() override {}
};

const int win_w = 320, win_h = 240;
// At 320x240 the timeline is the bottom 60 rows: 12 of header, then
// three lanes of 16 (alpha, beta, effects).
const int lane_row[] = {200, 216, 232};
const char *const script =
	"# two parts\n"
	"0 START_PART alpha\n"
	"4000  END_PART alpha\n"
	"6000 START_PART beta\n"
	"\n"
	"10000 END\n";

int level(uint32_t rgb) { return (int)((rgb >> 16) & 0xff) + (int)((rgb >> 8) & 0xff) + (int)(rgb & 0xff); }
bool reddish(uint32_t rgb) { return ((rgb >> 16) & 0xff) > 200 && ((rgb >> 8) & 0xff) < 100; }

FramePixels frame_with_timeline()
{
	dsys::draw_frame(dsys::get_demo_time(), true);
	timeline_draw();
	return read_frame();
}

// Whether the playhead shows at column x (its two columns end at x).
bool playhead_at(const FramePixels &f, int x)
{
	return reddish(f.rgb(x, 206)) || reddish(f.rgb(x - 1, 206));
}

class TimelineTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(open_gl_scratch(win_w, win_h));
		write_text("demoscript", script);
		parts = {new Blank("alpha"), new Blank("beta")};
		for(dsys::Part *p : parts) dsys::add_part(p);
		files.assign(parts.size(), {});
		dsys::set_demo_script("demoscript");
		dsys::set_clock_sources(read_fake_now, 0);
		fake_now = 0;
		ASSERT_TRUE(dsys::start_demo());
		DirectorSetup setup = {&parts, &files, 0, "no.cues", 0, "."};
		director_start(setup);
		director_key(SDLK_TAB);
		ASSERT_TRUE(timeline_shown());
		ASSERT_EQ(timeline_top(), 180);
	}
	void TearDown() override
	{
		SDL_SetModState(KMOD_NONE);
		if(timeline_shown()) director_key(SDLK_TAB);
		if(frame_strip_shown()) director_key('f');
		director_release();
		dsys::end_demo();
		dsys::set_clock_sources(0, 0);
		for(dsys::Part *p : parts) delete p;
		close_gl_scratch();
	}

	// A press, a move and a release of the left button, as the window
	// reports them.
	void drag(int x0, int y, int x1)
	{
		bn_handler(1, 1, x0, y);
		motion_handler(x1, y);
		bn_handler(1, 0, x1, y);
	}
	std::string file() { return read_text_file("demoscript"); }

	std::vector<dsys::Part *> parts;
	std::vector<std::set<std::string>> files;
	LogCapture cap;
};

TEST_F(TimelineTest, LanesAreLitWhereThePartsRunAndThePlayheadFollowsSeeks)
{
	// The show is 10 s over 320 columns: alpha runs to column 128, beta
	// from 192. (Columns off the beat lines, every 16, and the labels.)
	show_seek(2000, false);
	FramePixels f = frame_with_timeline();
	EXPECT_EQ(timeline_column_of(4000), 128);
	EXPECT_GT(level(f.rgb(90, lane_row[0])), 300) << std::hex << f.rgb(90, lane_row[0]);
	EXPECT_LT(level(f.rgb(170, lane_row[0])), 150) << std::hex << f.rgb(170, lane_row[0]);
	EXPECT_LT(level(f.rgb(90, lane_row[1])), 150);
	EXPECT_GT(level(f.rgb(250, lane_row[1])), 300);
	EXPECT_EQ(f.rgb(160, 100), 0u) << "nothing above the timeline";
	EXPECT_TRUE(playhead_at(f, 64));
	EXPECT_FALSE(playhead_at(f, 224));

	show_seek(7000, false);
	f = frame_with_timeline();
	EXPECT_TRUE(playhead_at(f, 224));
	EXPECT_FALSE(playhead_at(f, 64));

	director_key(SDLK_TAB);
	f = frame_with_timeline();
	EXPECT_EQ(f.count(0, 0, 180, win_w, win_h), win_w * 60) << "hidden: the frame alone";
}

TEST_F(TimelineTest, AClickSeeksToTheTimeUnderThePointerAndShiftSnapsToTheBeat)
{
	for(int x : {100, 37, 300}) {
		bn_handler(1, 1, x, lane_row[2]);
		bn_handler(1, 0, x, lane_row[2]);
		EXPECT_EQ(dsys::get_demo_time(), (unsigned long)(timeline_time_at(x) + 0.5)) << x;
	}
	// Without a cue file a beat is 500 ms: column 107 is 3344 ms.
	SDL_SetModState(KMOD_LSHIFT);
	bn_handler(1, 1, 107, lane_row[2]);
	bn_handler(1, 0, 107, lane_row[2]);
	EXPECT_EQ(dsys::get_demo_time(), 3500u);
	// A cue file written meanwhile is taken up at once: beats of a second.
	write_text("no.cues", "beat_ms 1000\n");
	director_frame(0);
	EXPECT_TRUE(cap.contains("no.cues reloaded")) << cap.joined();
	bn_handler(1, 1, 107, lane_row[2]);
	bn_handler(1, 0, 107, lane_row[2]);
	EXPECT_EQ(dsys::get_demo_time(), 3000u);
	SDL_SetModState(KMOD_NONE);

	// A drag of the playhead scrubs through the show as it moves.
	bn_handler(1, 1, 112, lane_row[2]);
	motion_handler(150, lane_row[2]);
	EXPECT_EQ(dsys::get_demo_time(), 4688u);
	EXPECT_TRUE(dsys::is_paused()) << "the music waits while scrubbing";
	bn_handler(1, 0, 200, lane_row[2]);
	EXPECT_EQ(dsys::get_demo_time(), 6250u);
	EXPECT_FALSE(dsys::is_paused()) << "and plays on from where the drag ended";

	// The right button over the timeline does not reach the camera; above
	// it, it does.
	bn_handler(3, 1, 50, lane_row[1]);
	EXPECT_EQ(prev_x, -1);
	bn_handler(3, 0, 50, lane_row[1]);
	bn_handler(3, 1, 50, 100);
	EXPECT_EQ(prev_x, 50);
	bn_handler(3, 0, 50, 100);
}

TEST_F(TimelineTest, DraggingAPartsEndRewritesThatLineOnlyAndUndoRestoresIt)
{
	std::string moved = std::string(script).replace(std::string(script).find("4000 "), 4, "5000");

	// From column 128 to 158: 4937 ms, on the beat 5000.
	drag(128, lane_row[0], 158);
	EXPECT_EQ(file(), moved);
	EXPECT_TRUE(cap.contains("director: END_PART alpha to 0:05.000 (beat 3.3)")) << cap.joined();
	// The watch takes it up: the lane is lit further on.
	director_frame(0);
	EXPECT_TRUE(cap.contains("demoscript reloaded")) << cap.joined();
	EXPECT_GT(level(frame_with_timeline().rgb(150, lane_row[0])), 300);

	SDL_SetModState(KMOD_LCTRL);
	director_key('z');
	EXPECT_EQ(file(), script);
	SDL_SetModState((SDLMod)(KMOD_LCTRL | KMOD_LSHIFT));
	director_key('z');
	EXPECT_EQ(file(), moved);
	SDL_SetModState(KMOD_LCTRL);
	director_key('z');
	EXPECT_EQ(file(), script);
	director_key('z');
	EXPECT_TRUE(cap.contains("director: nothing to undo")) << cap.joined();
	SDL_SetModState(KMOD_NONE);
	director_frame(0);
	EXPECT_LT(level(frame_with_timeline().rgb(150, lane_row[0])), 150);

	// With Alt the end moves freely: column 135 is 4219 ms.
	SDL_SetModState(KMOD_LALT);
	drag(128, lane_row[0], 135);
	SDL_SetModState(KMOD_NONE);
	EXPECT_EQ(file(), std::string(script).replace(std::string(script).find("4000 "), 4, "4219"));
	SDL_SetModState(KMOD_LCTRL);
	director_key('z');
	SDL_SetModState(KMOD_NONE);
	EXPECT_EQ(file(), script);
	director_frame(0);

	// Past the next line, the line moves after it, where it now runs.
	drag(128, lane_row[0], 250);
	EXPECT_EQ(file(), "# two parts\n0 START_PART alpha\n6000 START_PART beta\n8000  END_PART alpha\n\n10000 END\n");
	SDL_SetModState(KMOD_LCTRL);
	director_key('z');
	SDL_SetModState(KMOD_NONE);
	EXPECT_EQ(file(), script);
	director_frame(0);

	// Refused: the end before its start; the file stays as it was and the
	// window says why.
	cap.clear();
	drag(128, lane_row[0], 0);
	EXPECT_EQ(file(), script);
	const char *why = "timeline: END_PART alpha would come at or before its START_PART, line 2";
	EXPECT_TRUE(cap.contains(why)) << cap.joined();
	EXPECT_NE(notice_text().find(why), std::string::npos) << notice_text();
	// A file changed by hand since an edit is never overwritten by undo.
	drag(128, lane_row[0], 158);
	write_text("demoscript", std::string(script) + "# by hand\n");
	SDL_SetModState(KMOD_LCTRL);
	director_key('z');
	SDL_SetModState(KMOD_NONE);
	EXPECT_EQ(file(), std::string(script) + "# by hand\n");
	EXPECT_TRUE(cap.contains("demoscript has changed since; nothing undone")) << cap.joined();
	notice_file("timeline", "");
}

TEST_F(TimelineTest, DraggingACutRollsEveryLineThatMakesItAndOneUndoGivesItBack)
{
	const std::string cut =
		"0 START_PART alpha\n"
		"0 FX fade 0 4000 <0,0,0,1> 0 <0,0,0,0>\n"
		"3800 FX flash 4000 400\n"
		"4000 END_PART alpha\n"
		"4000 START_PART beta\n"
		"10000 END\n";
	write_text("demoscript", cut);
	director_frame(0);
	ASSERT_TRUE(cap.contains("demoscript reloaded")) << cap.joined();

	// The cut is at column 128; the drag ends by column 158, on 5000.
	bn_handler(1, 1, 128, lane_row[1]);
	motion_handler(158, lane_row[1]);
	// While dragging, the lanes show where the cut would go.
	FramePixels during = frame_with_timeline();
	EXPECT_GT(level(during.rgb(150, lane_row[0])), 300) << "alpha runs on to the new cut";
	bn_handler(1, 0, 158, lane_row[1]);
	EXPECT_EQ(file(),
		"0 START_PART alpha\n"
		"0 FX fade 0 5000 <0,0,0,1> 0 <0,0,0,0>\n"
		"4800 FX flash 5000 400\n"
		"5000 END_PART alpha\n"
		"5000 START_PART beta\n"
		"10000 END\n");
	EXPECT_TRUE(cap.contains("director: the cut at 0:04.000 to 0:05.000")) << cap.joined();
	director_frame(0);
	FramePixels after = frame_with_timeline();
	EXPECT_GT(level(after.rgb(150, lane_row[0])), 300);
	EXPECT_LT(level(after.rgb(150, lane_row[1])), 150);
	EXPECT_GT(level(after.rgb(220, lane_row[1])), 300);

	SDL_SetModState(KMOD_LCTRL);
	director_key('z');
	SDL_SetModState(KMOD_NONE);
	EXPECT_EQ(file(), cut);

	// With Ctrl, only the end under the pointer moves.
	SDL_SetModState(KMOD_LCTRL);
	drag(128, lane_row[1], 158);
	SDL_SetModState(KMOD_NONE);
	EXPECT_EQ(file(), std::string(cut).replace(cut.find("4000 START_PART"), 4, "5000"));
}

TEST_F(TimelineTest, TheNoticeSitsBelowTheFrameTimeStrip)
{
	director_key('f');
	for(int i = 0; i < 2; i++) {
		fake_now += 40;
		ASSERT_EQ(dsys::update_graphics(), 0);
		director_frame(fake_now);
	}
	auto overlays = [] {
		dsys::draw_frame(dsys::get_demo_time(), true);
		timeline_draw();
		frame_strip_draw();
		notice_draw();
		return read_frame();
	};
	FramePixels plain = overlays();
	notice_file("timeline", "END_PART alpha would come at or before its START_PART; not moved");
	FramePixels noticed = overlays();
	notice_file("timeline", "");
	int strip_rows = frame_strip_height();
	ASSERT_GT(strip_rows, 0);
	int changed_in_strip = 0, changed_below = 0;
	for(int y = 0; y < timeline_top(); y++) {
		for(int x = 0; x < win_w; x++) {
			if(plain.rgb(x, y) == noticed.rgb(x, y)) continue;
			(y < strip_rows ? changed_in_strip : changed_below)++;
		}
	}
	EXPECT_EQ(changed_in_strip, 0) << "the notice leaves the strip alone";
	EXPECT_GT(changed_below, 500) << "and shows below it";
}

int count_tga(const std::string &dir, std::string *name)
{
	int n = 0;
	if(DIR *d = opendir(dir.c_str())) {
		while(dirent *e = readdir(d)) {
			std::string s = e->d_name;
			if(s.size() > 4 && s.compare(s.size() - 4, 4, ".tga") == 0) {
				*name = dir + "/" + s;
				n++;
			}
		}
		closedir(d);
	}
	return n;
}

// Lit pixels of a saved picture (top row first) in a rectangle.
int lit_in(const std::string &fname, int x0, int y0, int x1, int y1)
{
	unsigned long w, h;
	uint32_t *px = (uint32_t*)load_image(fname.c_str(), &w, &h);
	if(!px) return -1;
	int lit = 0;
	for(int y = y0; y < y1; y++) {
		for(int x = x0; x < x1; x++) lit += level(px[y * w + x] & 0xffffff) > 30;
	}
	free_image(px);
	return lit;
}

TEST_F(TimelineTest, NeitherTheTimelineNorTheStripLeaksIntoScreenshotsOrSequences)
{
	director_key('f');
	ASSERT_TRUE(frame_strip_shown());
	// Two frames: the strip has a frame time to show.
	for(int i = 0; i < 2; i++) {
		fake_now += 40;
		ASSERT_TRUE(director_wants_frame());
		ASSERT_EQ(dsys::update_graphics(), 0);
		director_frame(fake_now);
	}
	// The overlays are on the window's frame...
	dsys::draw_frame(dsys::get_demo_time(), true);
	timeline_draw();
	frame_strip_draw();
	FramePixels over = read_frame();
	EXPECT_GT(over.width * 60 - over.count(0, 0, 180, win_w, win_h), 1000);
	EXPECT_GT(over.width * 40 - over.count(0, 0, 0, win_w, 40), 1000);

	// ...and not in the screenshot, which shows this blank show alone.
	key_handler('`');
	std::string shot;
	ASSERT_EQ(count_tga(".", &shot), 1) << cap.joined();
	EXPECT_EQ(lit_in(shot, 0, 0, win_w, win_h), 0);

	// Nor in the frames of a sequence rendered meanwhile.
	ASSERT_TRUE(dsys::render_demo(25, "seq"));
	ASSERT_EQ(dsys::update_graphics(), 0);
	std::string frame;
	ASSERT_EQ(count_tga("seq", &frame), 1) << cap.joined();
	EXPECT_EQ(lit_in(frame, 0, 0, win_w, win_h), 0);
	dsys::end_demo();
	ASSERT_TRUE(dsys::start_demo());
}

}  // namespace
