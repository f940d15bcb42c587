// The timeline's stretch of the show: time and pixel columns map onto each
// other, the wheel zooms about the pointer within bounds, and times snap
// to the nearest beat.
#include <gtest/gtest.h>

#include "director/music_grid.h"
#include "director/timeline_view.h"

namespace {

TEST(TimelineView, TimesAndColumnsMapBothWays)
{
	TimelineView v = whole_view(180000, 1024);
	EXPECT_EQ(v.column_of(0), 0);
	EXPECT_EQ(v.column_of(90000), 512);
	EXPECT_EQ(v.column_of(179999), 1023);
	EXPECT_DOUBLE_EQ(v.time_at(512), 90000);
	for(int x : {0, 1, 333, 1023}) EXPECT_EQ(v.column_of(v.time_at(x) + 1), x) << x;
}

TEST(TimelineView, TheWheelZoomsAboutThePointerWithinBounds)
{
	TimelineView v = whole_view(180000, 1000);
	double pinned = v.time_at(250);
	zoom_view(&v, 250, 0.5, 8000, 180000);
	EXPECT_DOUBLE_EQ(v.span_ms, 90000);
	EXPECT_NEAR(v.time_at(250), pinned, 1e-6) << "the time under the pointer stays";
	for(int i = 0; i < 40; i++) zoom_view(&v, 250, 0.5, 8000, 180000);
	EXPECT_DOUBLE_EQ(v.span_ms, 8000) << "no closer than the least span";
	for(int i = 0; i < 40; i++) zoom_view(&v, 900, 2, 8000, 180000);
	EXPECT_DOUBLE_EQ(v.span_ms, 180000) << "no farther than the whole show";
	EXPECT_DOUBLE_EQ(v.start_ms, 0);
	// Near the end, the view stays inside the show.
	zoom_view(&v, 999, 0.1, 8000, 180000);
	EXPECT_LE(v.start_ms + v.span_ms, 180000 + 1e-6);
}

TEST(TimelineView, TimesSnapToTheNearestBeat)
{
	MusicGrid g;
	g.first_beat_ms = 100;
	g.beat_ms = 480;
	const struct {
		double t;
		unsigned long want;
	} cases[] = {{0, 100}, {339, 100}, {341, 580}, {15360, 15460}, {15219, 14980}};
	for(const auto &c : cases) EXPECT_EQ(snap_to_beat(g, c.t), c.want) << c.t;
}

TEST(TimelineView, ADragSnapsToANearTargetAheadOfTheBeat)
{
	MusicGrid g;
	g.beat_ms = 480;
	const std::vector<SnapTarget> targets = {{15360, "cut 0:15.360"}, {16000, "playhead"}, {16100, "loop start"}};
	const struct {
		double t;
		bool free;
		double want;
		const char *name;
	} cases[] = {
		{15500, false, 15360, "cut 0:15.360"},  // the cut, within reach
		{15900, false, 16000, "playhead"},      // the nearer of two
		{16080, false, 16100, "loop start"},
		{17000, false, 16800, "beat 9.4"},      // nothing near: the beat
		{15500, true, 15500, ""},               // Alt: where it is
	};
	for(const auto &c : cases) {
		Snapped s = snap_drag(c.t, 200, targets, c.free ? 0 : &g);
		EXPECT_EQ(s.ms, c.want) << c.t;
		EXPECT_EQ(s.name, c.name) << c.t;
	}
}

}  // namespace
