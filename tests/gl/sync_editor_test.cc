// Director mode with a sync editor (a fake one on a loopback port): the
// show asks for its tracks, a key on show:fade turns the read-back frame
// black, the editor's cursor seeks the show and its pause pauses it, the
// show's own jumps move the cursor, and saving writes the track files
// whose keys changed.
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "director/director.h"
#include "dsys/dsys.h"
#include "dsys/part.h"
#include "fake_sync_editor.h"
#include "frame_pixels.h"
#include "gl_scratch.h"
#include "log_capture.h"
#include "sync/part_tracks.h"
#include "quelmar/draw.h"
#include "director/show_sync.h"
#include "sync/sync_tracks.h"
#include "show_copy.h"

namespace {

double fake_now;
double read_fake_now() { return fake_now; }

// A white frame, with a part's tracks to offer.
class WhitePart : public dsys::Part {
public:
	WhitePart() : dsys::Part("white"), tracks(this, {"glow"}, true) {}

protected:
	void draw_part() override { ::clear(Color(1.0f, 1.0f, 1.0f, 1.0f)); }

private:
	PartTracks tracks;
};

FramePixels frame_now()
{
	unsigned long t = dsys::get_demo_time();
	dsys::run_due_commands(t);
	dsys::draw_frame(t, true);
	return read_frame();
}

// Turns the show until cond holds, or gives up after many turns.
template<class Cond> bool pump_until(const FakeSyncEditor::Pump &pump, Cond cond)
{
	for(long i = 0; i < 1000000 && !cond(); i++) pump();
	return cond();
}

TEST(SyncEditor, DrivesTheShowInDirectorMode)
{
	std::string dir;
	ASSERT_TRUE(open_gl_scratch(64, 48, &dir));
	write_text("demoscript", "0 START_PART white\n3600s END\n");
	std::vector<dsys::Part *> parts = {new WhitePart};
	std::vector<std::set<std::string>> files(1);
	dsys::add_part(parts[0]);
	dsys::set_clock_sources(read_fake_now, 0);
	ASSERT_TRUE(dsys::start_demo());
	DirectorSetup setup = {&parts, &files, 0, "no.cues", 0, "."};
	director_start(setup);

	FakeSyncEditor editor;
	ASSERT_NE(editor.port(), 0);
	sync_link_start("127.0.0.1", editor.port());
	auto pump = [&]() { sync_link_poll(fake_now); };
	ASSERT_TRUE(editor.accept_show(pump));
	std::vector<std::string> names = editor.read_track_list(pump);
	EXPECT_STREQ(sync_link_status(), "sync: connected");
	const std::vector<std::string> expected = {"show:fade", "white:cam.fov", "white:cam.x", "white:cam.y",
		"white:cam.z", "white:target.x", "white:target.y", "white:target.z", "white:cam.roll", "white:glow"};
	EXPECT_EQ(names, expected);

	// The frame is white until the editor puts a key on the fade.
	EXPECT_EQ(frame_now().count(0xffffff), 64 * 48);
	dsys::set_paused(true);
	director_wants_frame();  // a paused show draws again only when asked
	editor.set_key(0, 0, 1.0f, 0);
	ASSERT_TRUE(pump_until(pump, []() { return sync_find_track("show:fade")->is_set(); }));
	EXPECT_TRUE(director_wants_frame());
	EXPECT_EQ(frame_now().count(0x000000), 64 * 48);
	dsys::set_paused(false);

	// The editor's cursor: the show goes to the row's time.
	editor.set_row(100);
	ASSERT_TRUE(pump_until(pump, []() { return dsys::get_demo_time() == 6000; }));
	EXPECT_FALSE(editor.has_pending(pump));  // its own row is not sent back
	// Past the last key the fade holds; deleting the key brings the frame back.
	EXPECT_EQ(frame_now().count(0x000000), 64 * 48);
	editor.delete_key(0, 0);
	ASSERT_TRUE(pump_until(pump, []() { return !sync_find_track("show:fade")->is_set(); }));
	EXPECT_EQ(frame_now().count(0xffffff), 64 * 48);

	editor.pause(true);
	ASSERT_TRUE(pump_until(pump, []() { return dsys::is_paused(); }));
	editor.pause(false);
	ASSERT_TRUE(pump_until(pump, []() { return !dsys::is_paused(); }));

	// The show's own jump (a bar on: 2 s without cues) moves the cursor.
	ASSERT_TRUE(director_key(SDLK_RIGHT));
	uint32_t row = 0;
	ASSERT_TRUE(editor.read_set_row(pump, &row));
	EXPECT_EQ(row, 8000u / 60u);
	// So does playing on: the clock moves a row and a half.
	fake_now += 90;
	ASSERT_TRUE(editor.read_set_row(pump, &row));
	EXPECT_EQ(row, 8090u / 60u);

	// Saving writes the tracks whose keys changed, in the file format; a
	// track without keys and without a file is left without one.
	editor.set_key(0, 3, 0.5f, 2);
	editor.save_tracks();
	std::string fade_file = "sync/sync_show-3Afade.track";
	struct stat st;
	ASSERT_TRUE(pump_until(pump, [&]() { return stat(fade_file.c_str(), &st) == 0; }));
	const unsigned char fade_bytes[] = {1, 0, 0, 0, 3, 0, 0, 0, 0x00, 0x00, 0x00, 0x3f, 2};
	EXPECT_EQ(read_text_file(fade_file), std::string((const char*)fade_bytes, sizeof fade_bytes));
	EXPECT_NE(access("sync/sync_white-3Acam.roll.track", F_OK), 0);

	// A project opened in the editor puts its cursor on row 0 and pauses:
	// the log names where the show went, and the pause the time it is at.
	{
		fake_now += 5000;
		pump();
		LogCapture log;
		editor.set_row(0);
		editor.pause(true);
		ASSERT_TRUE(pump_until(pump, []() { return dsys::is_paused(); }));
		EXPECT_EQ(dsys::get_demo_time(), 0u);
		EXPECT_TRUE(log.contains("sync: the editor moved the show to 0:00.000 (row 0)")) << log.joined();
		EXPECT_TRUE(log.contains("director: paused at 0:00.000")) << log.joined();
		// A move alone is logged once the cursor rests.
		log.clear();
		editor.set_row(50);
		ASSERT_TRUE(pump_until(pump, []() { return dsys::get_demo_time() == 3000; }));
		EXPECT_EQ(log.count("moved the show"), 0) << log.joined();
		fake_now += 1000;
		pump();
		EXPECT_EQ(log.count("sync: the editor moved the show to 0:03.000 (row 50)"), 1) << log.joined();

		// Space in the show's window does not pause or play behind the
		// editor's back: the two would disagree.
		log.clear();
		EXPECT_TRUE(director_key(SDLK_SPACE));
		EXPECT_TRUE(dsys::is_paused());
		EXPECT_TRUE(log.contains("press Space there")) << log.joined();
		editor.pause(false);
		ASSERT_TRUE(pump_until(pump, []() { return !dsys::is_paused(); }));
	}

	// The editor goes away: the show waits, and says so.
	editor.close_show();
	ASSERT_TRUE(pump_until(pump, []() { return strcmp(sync_link_status(), "sync: waiting") == 0; }));
	EXPECT_EQ(sync_find_track("show:fade")->value(3.0), 0.5f);

	printf("%s", editor.transcript().c_str());
	sync_link_stop();
	dsys::end_demo();
	for(dsys::Part *p : parts) delete p;
	close_gl_scratch();
}

}  // namespace
