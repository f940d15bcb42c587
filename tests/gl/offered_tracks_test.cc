// Every sync track the show offers does something: a key on it, with a
// value well away from the part's own, changes the part's frame. A track
// that leaves the picture as it was must not be offered.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sync/show_tracks.h"
#include "dsys/dsys.h"
#include "frame_pixels.h"
#include "gl_scratch.h"
#include "p_box.h"
#include "p_credits.h"
#include "p_cyl.h"
#include "p_dcurve.h"
#include "p_greets.h"
#include "p_intro.h"
#include "p_plat.h"
#include "p_tunnel.h"
#include "part_driver.h"
#include "quelmar/scene_loader.h"
#include "show_copy.h"
#include "sync/sync_tracks.h"
#include "sync/track_file.h"

namespace {

const int win_w = 160, win_h = 120;

double show_now;
double read_show_now() { return show_now; }

// A value well away from what the part draws by itself.
float far_value(const std::string &value)
{
	struct Pick {
		const char *value;
		float v;
	} picks[] = {
		{"cam.fov", 12.0f}, {"cam.x", 40.0f}, {"cam.y", 40.0f}, {"cam.z", 40.0f},
		{"target.x", 40.0f}, {"target.y", 40.0f}, {"target.z", 40.0f}, {"cam.roll", 60.0f},
		{"color.r", 0.0f}, {"color.g", 0.0f}, {"color.b", 0.0f},
		{"outline", 16.0f}, {"sky", 0.0f}, {"ambient", 1.0f}, {"width", 20.0f},
		{"glow", 0.0f}, {"bend", 3.0f}, {"height", 100.0f}, {"spin", 90.0f}, {"designs", 0.0f},
	};
	for(const Pick &p : picks) {
		if(value == p.value) return p.v;
	}
	ADD_FAILURE() << "no value picked for " << value;
	return 0.0f;
}

// Pixels that differ by more than a little in some channel.
int changed_pixels(const FramePixels &a, const FramePixels &b)
{
	int n = 0;
	for(int y = 0; y < a.height; y++) {
		for(int x = 0; x < a.width; x++) {
			uint32_t p = a.rgb(x, y), q = b.rgb(x, y);
			if(abs(red(p) - red(q)) > 16 || abs(green(p) - green(q)) > 16 || abs(blue(p) - blue(q)) > 16) n++;
		}
	}
	return n;
}

class OfferedTracks : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		show = new ShowCopy;
		ASSERT_TRUE(open_gl_scratch(win_w, win_h));
		ASSERT_EQ(chdir(show->path().c_str()), 0);
		set_scene_data_path("data/img");
		dsys::set_clock_sources(read_show_now, 0);
	}
	static void TearDownTestSuite()
	{
		close_gl_scratch();
		delete show;
	}

	// Builds the part, and for each track it offers draws the frame at
	// show time start + local with and without a key on the track.
	template <class P>
	void each_track_changes_the_frame(const char *name, unsigned long start, unsigned long local)
	{
		Driven<P> *part = new Driven<P>;
		show_now = start + local;
		std::vector<std::string> values;
		for(const char *v : camera_track_values()) values.push_back(v);
		for(const char *v : part_track_values(name)) values.push_back(v);
		ASSERT_GT(values.size(), 8u) << name << " offers values of its own";
		for(const std::string &value : values) {
			std::string track = std::string(name) + ":" + value;
			SyncTrack *t = sync_find_track(track);
			ASSERT_TRUE(t) << track << " is offered but the part never asks for it";
			// The point looked at, moved along the line of sight, turns
			// nothing: it is moved that way from a point off the line.
			SyncTrack *aside = value == "target.z" ? sync_find_track(std::string(name) + ":target.x") : 0;
			if(aside) aside->set_key(SyncKey{0, 5.0f, SYNC_STEP});
			// The part's own frame, drawn twice: some parts settle on a second.
			part->draw_at(local);
			part->draw_at(local);
			FramePixels own = read_frame();
			t->set_key(SyncKey{0, far_value(value), SYNC_STEP});
			part->draw_at(local);
			FramePixels keyed = read_frame();
			t->clear();
			if(aside) aside->clear();
			int changed = changed_pixels(own, keyed);
			EXPECT_GE(changed, win_w * win_h / 400) << track << " = " << far_value(value)
					<< " leaves the frame as it was";
			char shot[64];
			snprintf(shot, sizeof shot, "offered_%s_%s", name, value.c_str());
			keep_frame(keyed, shot);
		}
		delete part;
	}

	static ShowCopy *show;
};

ShowCopy *OfferedTracks::show;

// Show times where the script runs each part, and a moment into it.
TEST_F(OfferedTracks, Intro) { each_track_changes_the_frame<IntroPart>("intro", 0, 8000); }
TEST_F(OfferedTracks, Tunnel) { each_track_changes_the_frame<TunnelPart>("tunnel", 15360, 5000); }
TEST_F(OfferedTracks, Box) { each_track_changes_the_frame<BoxPart>("box", 28800, 8000); }
TEST_F(OfferedTracks, Plat) { each_track_changes_the_frame<PlatPart>("plat", 46080, 8000); }
TEST_F(OfferedTracks, Dcurve) { each_track_changes_the_frame<DCurvePart>("dcurve", 76800, 5000); }
TEST_F(OfferedTracks, Greets) { each_track_changes_the_frame<GreetsPart>("greets", 86400, 15000); }
TEST_F(OfferedTracks, Cyl) { each_track_changes_the_frame<CylPart>("cyl", 122880, 8000); }
TEST_F(OfferedTracks, Credits) { each_track_changes_the_frame<CreditsPart>("credits", 153600, 10000); }

// Every part of the show is checked above.
TEST_F(OfferedTracks, EveryPartIsChecked)
{
	EXPECT_EQ(part_track_offers().size(), 8u);
}

}  // namespace
