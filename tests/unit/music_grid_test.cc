// The director's bar and section grid from the music's cue file, and the
// show-time arguments and display.
#include <stdio.h>

#include <string>

#include <gtest/gtest.h>

#include "common/time_arg.h"
#include "director/music_grid.h"

namespace {

std::string write_temp(const char *text)
{
	// mkstemp rewrites the six X's of this array in place, so afterwards name holds the path of
	// the file it created, and that path is what gets returned.
	char name[] = "/tmp/music_grid_testXXXXXX";
	int fd = mkstemp(name);
	FILE *fp = fdopen(fd, "w");
	fputs(text, fp);
	fclose(fp);
	return name;
}

// With 500 ms beats and four beats a bar, the expectations below put a bar start every 2000 ms; a
// section name runs to the end of its line, spaces included.
const char *cues =
	"# Cues of a track.\n"
	"tempo_bpm 120\n"
	"beats_per_bar 4\n"
	"first_beat_ms 0\n"
	"beat_ms 500\n"
	"length_ms 40000\n"
	"section 0 intro\n"
	"section 8000 verse one\n"
	"section 24000 drop\n";

TEST(MusicGrid, JumpsByBarsAndSectionsOfTheCueFile)
{
	std::string f = write_temp(cues);
	MusicGrid g;
	ASSERT_TRUE(load_music_grid(f.c_str(), &g));
	remove(f.c_str());

	EXPECT_EQ(next_bar(g, 4100), 6000u);
	// 5000 is 1000 ms past the bar start at 4000 and lands on it, unlike 4100 below.
	EXPECT_EQ(previous_bar(g, 5000), 4000u);
	EXPECT_EQ(previous_bar(g, 4100), 2000u) << "just past a bar start goes one further back";
	EXPECT_EQ(previous_bar(g, 100), 0u);
	EXPECT_EQ(next_section(g, 9000), 24000u);
	EXPECT_EQ(next_section(g, 30000), 30000u) << "the last section has no next";
	EXPECT_EQ(previous_section(g, 25000), 24000u);
	// Likewise 24100 is only 100 ms into the drop, so the step goes back past it to the verse at
	// 8000.
	EXPECT_EQ(previous_section(g, 24100), 8000u);

	unsigned long a, b;
	std::string name;
	section_at(g, 9000, (unsigned long)g.length_ms, &a, &b, &name);
	EXPECT_EQ(a, 8000u);
	EXPECT_EQ(b, 24000u);
	EXPECT_EQ(name, "verse one");
	// At 30000 the last section has no successor, so its end is the length passed in, 40000.
	section_at(g, 30000, (unsigned long)g.length_ms, &a, &b, &name);
	EXPECT_EQ(b, 40000u);
	EXPECT_EQ(bar_beat(g, 0), "1.1");
	// Bar and beat count from one: 2600 falls in bar 2 (2000 to 4000) and in that bar's beat 2
	// (2500 to 3000).
	EXPECT_EQ(bar_beat(g, 2600), "2.2");
}

TEST(MusicGrid, WithoutAUsableCueFileBarsAreTwoAndSectionsTenSeconds)
{
	std::string bad = write_temp("beat_ms -3\n");
	for(const std::string &f : {std::string("/nonexistent/cues"), bad}) {
		MusicGrid g;
		EXPECT_FALSE(load_music_grid(f.c_str(), &g)) << f;
		EXPECT_EQ(next_bar(g, 2500), 4000u);
		EXPECT_EQ(next_section(g, 2500), 10000u);
		EXPECT_EQ(previous_section(g, 25000), 20000u);
	}
	remove(bad.c_str());
}

TEST(TimeArg, ReadsSecondsMinutesAndMilliseconds)
{
	struct { const char *text; long msec; } cases[] = {
		{"12.5", 12500}, {"1:02.5", 62500}, {"12500ms", 12500}, {"0", 0},
		{"-1", -1}, {"1:60", -1}, {"abc", -1}, {"12.5ms", -1}, {"", -1},
	};
	for(const auto &c : cases) {
		EXPECT_EQ(parse_time_arg(c.text), c.msec) << c.text;
	}
	char buf[32];
	format_show_time(83456, buf, sizeof buf);
	EXPECT_STREQ(buf, "1:23.456");
}

}  // namespace
