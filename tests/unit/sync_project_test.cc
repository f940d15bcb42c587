// The sync editor's project file and the show's track files: the project
// reads back what it writes and refuses broken files by line; track files
// go to a project and back without losing a key; the show's shipped
// project agrees with its track files exactly; an export writes only the
// tracks whose keys changed, keeps the files it replaces and names every
// emptied track; an export lands where the next build keeps it.
#include <dirent.h>
#include <string.h>
#include <math.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "director/music_grid.h"
#include "director/show_project.h"
#include "director/show_sync.h"
#include "sync/show_tracks.h"
#include "fake_sync_editor.h"
#include "log_capture.h"
#include "scratch_path.h"
#include "show_copy.h"
#include "sync/rocket_project.h"
#include "sync/sync_client.h"
#include "sync/sync_tracks.h"
#include "sync/track_export.h"
#include "sync/track_file.h"

namespace {

// Six significant digits, as the project keeps them.
bool close_enough(float a, float b)
{
	return fabsf(a - b) <= 5e-6f * std::max(fabsf(a), fabsf(b)) + 1e-30f;
}

void expect_same_keys(const std::vector<SyncKey> &a, const std::vector<SyncKey> &b, const std::string &what)
{
	ASSERT_EQ(a.size(), b.size()) << what;
	for(size_t i = 0; i < a.size(); i++) {
		EXPECT_EQ(a[i].row, b[i].row) << what << " key " << i;
		EXPECT_TRUE(close_enough(a[i].value, b[i].value)) << what << " key " << i << ": " << a[i].value
				<< " against " << b[i].value;
		EXPECT_EQ(a[i].interpolation, b[i].interpolation) << what << " key " << i;
	}
}

std::vector<std::string> dir_entries(const std::string &dir)
{
	std::vector<std::string> names;
	if(DIR *d = opendir(dir.c_str())) {
		while(struct dirent *e = readdir(d)) {
			if(e->d_name[0] != '.') names.push_back(e->d_name);
		}
		closedir(d);
	}
	std::sort(names.begin(), names.end());
	return names;
}

void remove_tree(const std::string &path)
{
	std::string cmd = "rm -rf '" + path + "'";
	ASSERT_EQ(system(cmd.c_str()), 0);
}

TEST(RocketProject, WritesWhatItReadsBack)
{
	RocketProject p;
	p.rows = 3122;
	p.tracks = {
		{"show:fade", {}},  // a track without keys
		{"box:cam.fov", {{0, 45.0f, SYNC_STEP}, {32, 30.5f, SYNC_LINEAR}, {64, -0.000123457f, SYNC_SMOOTH},
			{96, 1234560.0f, SYNC_RAMP}}},
		{"odd \"name\" & <more>\tend", {{7, 1.0f, SYNC_STEP}}},
	};
	p.bookmarks = {0, 256, 768};
	std::string text = format_rocket_project(p);
	EXPECT_NE(text.find("<sync rows=\"3122\">"), std::string::npos) << text;
	EXPECT_NE(text.find("<key row=\"32\" value=\"30.5\" interpolation=\"1\"/>"), std::string::npos) << text;
	EXPECT_NE(text.find("name=\"odd &quot;name&quot; &amp; &lt;more&gt;&#9;end\""), std::string::npos) << text;
	EXPECT_NE(text.find("<bookmark row=\"256\"/>"), std::string::npos) << text;

	RocketProject back;
	std::string why;
	ASSERT_TRUE(parse_rocket_project(text, &back, &why)) << why << "\n" << text;
	EXPECT_EQ(back.rows, p.rows);
	EXPECT_EQ(back.bookmarks, p.bookmarks);
	ASSERT_EQ(back.tracks.size(), p.tracks.size());
	for(size_t i = 0; i < p.tracks.size(); i++) {
		EXPECT_EQ(back.tracks[i].name, p.tracks[i].name);
		expect_same_keys(back.tracks[i].keys, p.tracks[i].keys, p.tracks[i].name);
	}
}

TEST(RocketProject, ABrokenFileIsRefusedWithItsLine)
{
	const char *head = "<?xml version=\"1.0\"?>\n<sync rows=\"100\">\n<tracks>\n";
	struct Case {
		const char *what;
		std::string body;  // after the head, from line 4
		const char *why;
	} cases[] = {
		{"cut short", "<track name=\"a\">\n<key row=\"1\" value=\"2\" interpolation=\"0\"/>\n",
				"line 6: "},
		{"not XML", "<track name=\"a\"><key row=\"1\" value=\"2\"</track>\n", "line 4: "},
		{"a key without its row", "<track name=\"a\">\n<key value=\"2\"/>\n</track></tracks></sync>\n",
				"line 5: <key> has no row"},
		{"a negative row", "<track name=\"a\">\n<key row=\"-3\" value=\"2\"/>\n</track></tracks></sync>\n",
				"line 5: <key> row \"-3\" is not a row"},
		{"a value that is no number", "<track name=\"a\">\n<key row=\"1\" value=\"nan\"/>\n</track></tracks></sync>\n",
				"line 5: <key> value \"nan\" is not a finite number"},
		{"an unknown interpolation",
				"<track name=\"a\">\n<key row=\"1\" value=\"2\" interpolation=\"4\"/>\n</track></tracks></sync>\n",
				"line 5: <key> interpolation \"4\" is not 0 (step)"},
		{"two keys on a row", "<track name=\"a\">\n<key row=\"9\" value=\"2\"/>\n<key row=\"9\" value=\"3\"/>\n"
				"</track></tracks></sync>\n", "line 6: track \"a\" has a second key on row 9"},
		{"a track without a name", "<track>\n</track></tracks></sync>\n", "line 4: <track> has no name"},
	};
	for(const Case &c : cases) {
		RocketProject p;
		std::string why;
		EXPECT_FALSE(parse_rocket_project(head + c.body, &p, &why)) << c.what;
		EXPECT_EQ(why.compare(0, strlen(c.why), c.why), 0) << c.what << ": " << why;
	}
	RocketProject p;
	std::string why;
	EXPECT_FALSE(parse_rocket_project("<project/>", &p, &why));
	EXPECT_NE(why.find("not <sync>"), std::string::npos) << why;

	// From a file, the message starts with its name.
	std::string path = scratch_path("sync_project", "broken.rocket");
	FILE *fp = fopen(path.c_str(), "w");
	ASSERT_TRUE(fp);
	fputs("<sync rows=\"x\"/>\n", fp);
	fclose(fp);
	EXPECT_FALSE(read_rocket_project(path, &p, &why));
	EXPECT_EQ(why, path + ": line 1: <sync> rows \"x\" is not a whole number");
	unlink(path.c_str());
}

TEST(RocketProject, TrackFilesGoToAProjectAndBackWithEveryKey)
{
	std::string dir = scratch_path("sync_project", "round"), back_dir = dir + "/back";
	remove_tree(dir);
	ASSERT_EQ(mkdir(dir.c_str(), 0777), 0);
	sync_set_row_rate(sync_default_bpm, sync_default_rows_per_beat);
	const std::vector<SyncKey> fov = {{0, 45.0f, SYNC_STEP}, {10, 0.123456789f, SYNC_LINEAR},
		{20, -98765.4321f, SYNC_SMOOTH}, {4000, 3.0e-7f, SYNC_RAMP}};
	const std::vector<SyncKey> own = {{5, 1.0f, SYNC_LINEAR}};
	ASSERT_TRUE(write_track_file(track_file_path(dir + "/sync", "box:cam.fov"), fov));
	ASSERT_TRUE(write_track_file(track_file_path(dir + "/sync", "mine:a&b"), own));

	RocketProject p;
	std::string why;
	ASSERT_TRUE(make_show_project(dir + "/sync", 0, &p, &why)) << why;
	// Every offered track in the show's order, then the others.
	std::vector<std::string> offered = show_track_names();
	ASSERT_EQ(p.tracks.size(), offered.size() + 1);
	for(size_t i = 0; i < offered.size(); i++) EXPECT_EQ(p.tracks[i].name, offered[i]);
	EXPECT_EQ(p.tracks.back().name, "mine:a&b");
	EXPECT_GT(p.rows, 4000u) << "rows reach past the last key";

	std::string project = dir + "/show.rocket";
	ASSERT_TRUE(write_rocket_project(project, p));
	RocketProject read;
	ASSERT_TRUE(read_rocket_project(project, &read, &why)) << why;
	ASSERT_EQ(mkdir(back_dir.c_str(), 0777), 0);
	ASSERT_TRUE(write_project_tracks(read, back_dir + "/sync"));
	std::vector<SyncKey> keys;
	ASSERT_TRUE(read_track_file(track_file_path(back_dir + "/sync", "box:cam.fov"), &keys, &why)) << why;
	expect_same_keys(keys, fov, "box:cam.fov");
	ASSERT_TRUE(read_track_file(track_file_path(back_dir + "/sync", "mine:a&b"), &keys, &why)) << why;
	expect_same_keys(keys, own, "mine:a&b");
	ASSERT_TRUE(read_track_file(track_file_path(back_dir + "/sync", "show:fade"), &keys, &why)) << why;
	EXPECT_TRUE(keys.empty());
	remove_tree(dir);
}

// The project the show ships is the one its track files make, value for
// value, and every track the show offers has its file: an editor that
// opens the project and exports without an edit writes the same bytes.
TEST(RocketProject, TheShippedProjectAndTrackFilesAgreeExactly)
{
	std::string sync_dir = std::string(TEST_SOURCE_DIR) + "/../show/sync";
	std::string cues = std::string(SHOW_DIR) + "/data/tunesmithy_music.cues";
	RocketProject shipped;
	std::string why;
	ASSERT_TRUE(read_rocket_project(sync_dir + "/vendra.rocket", &shipped, &why)) << why;
	set_show_row_grid(cues.c_str(), (sync_dir + "/rows.conf").c_str());
	RocketProject made;
	ASSERT_TRUE(make_show_project(sync_dir + "/sync", cues.c_str(), &made, &why)) << why;

	ASSERT_EQ(shipped.tracks.size(), made.tracks.size());
	for(size_t i = 0; i < made.tracks.size(); i++) {
		const RocketTrack &s = shipped.tracks[i], &m = made.tracks[i];
		EXPECT_EQ(s.name, m.name) << "column " << i;
		ASSERT_EQ(s.keys.size(), m.keys.size()) << m.name;
		for(size_t k = 0; k < m.keys.size(); k++) {
			EXPECT_EQ(s.keys[k].row, m.keys[k].row) << m.name << " key " << k;
			EXPECT_EQ(memcmp(&s.keys[k].value, &m.keys[k].value, sizeof(float)), 0) << m.name << " key " << k
					<< ": the project has " << s.keys[k].value << ", the file " << m.keys[k].value;
			EXPECT_EQ(s.keys[k].interpolation, m.keys[k].interpolation) << m.name << " key " << k;
		}
	}
	for(const std::string &name : show_track_names()) {
		EXPECT_EQ(access(track_file_path(sync_dir + "/sync", name).c_str(), F_OK), 0)
				<< name << " is offered but has no file in show/sync";
	}

	// The project written back as the editor's export does: the same bytes.
	std::string back = scratch_path("sync_project", "shipped_back");
	remove_tree(back);
	ASSERT_EQ(mkdir(back.c_str(), 0777), 0);
	ASSERT_TRUE(write_project_tracks(shipped, back + "/sync"));
	for(const RocketTrack &t : shipped.tracks) {
		EXPECT_EQ(read_text_file(track_file_path(back + "/sync", t.name)),
				read_text_file(track_file_path(sync_dir + "/sync", t.name))) << t.name;
	}
	remove_tree(back);

	// Rows for the whole music, and a bookmark where each section starts.
	MusicGrid grid;
	ASSERT_TRUE(load_music_grid(cues.c_str(), &grid));
	EXPECT_GE(shipped.rows * sync_row_ms(), grid.length_ms);
	ASSERT_EQ(shipped.bookmarks.size(), grid.sections.size());
	for(size_t i = 0; i < grid.sections.size(); i++) {
		EXPECT_NEAR(shipped.bookmarks[i] * sync_row_ms(), grid.sections[i].start_ms, sync_row_ms() / 2)
				<< grid.sections[i].name;
	}
	// The cameras' shipped keys are in it.
	size_t keyed = 0;
	for(const RocketTrack &t : shipped.tracks) keyed += !t.keys.empty();
	EXPECT_EQ(keyed, 6u);
}

// What the show did on the editor's requests: an export on its save.
struct Exporter : public SyncClientHandler {
	std::string base;
	int saves = 0;
	void on_seek(uint32_t) override {}
	void on_pause(bool) override {}
	void on_save() override
	{
		export_track_files(base);
		saves++;
	}
	void on_keys_changed() override {}
};

TEST(TrackExport, KeepsTheFilesItReplacesAndNamesEveryEmptiedTrack)
{
	std::string dir = scratch_path("sync_project", "export");
	remove_tree(dir);
	ASSERT_EQ(mkdir(dir.c_str(), 0777), 0);
	Exporter show;
	show.base = dir + "/sync";
	const std::vector<SyncKey> path = {{0, 1.0f, SYNC_LINEAR}, {50, 2.0f, SYNC_LINEAR}};
	for(const char *name : {"export:a", "export:b"}) {
		ASSERT_TRUE(write_track_file(track_file_path(show.base, name), path));
	}
	load_track_files(show.base);

	FakeSyncEditor editor;
	ASSERT_NE(editor.port(), 0);
	SyncClient client("127.0.0.1", editor.port(), &show);
	double now = 0;
	auto pump = [&]() { client.poll(now); };

	// An editor without keys connects and exports: nothing is lost.
	ASSERT_TRUE(editor.accept_show(pump));
	std::vector<std::string> names = editor.read_track_list(pump);
	size_t a = std::find(names.begin(), names.end(), "export:a") - names.begin();
	ASSERT_LT(a, names.size());
	LogCapture log;
	editor.save_tracks();
	for(long i = 0; i < 2000000 && show.saves < 1; i++) pump();
	ASSERT_EQ(show.saves, 1);
	std::vector<SyncKey> keys;
	std::string why;
	ASSERT_TRUE(read_track_file(track_file_path(show.base, "export:a"), &keys, &why)) << why;
	EXPECT_EQ(keys.size(), 2u);
	EXPECT_TRUE(log.contains("no key changed")) << log.joined();
	EXPECT_FALSE(dir_entries(dir).empty());

	// The editor empties one track and exports: warned, and the files kept.
	editor.set_key((uint32_t)a, 50, 2.0f, SYNC_STEP);
	editor.delete_key((uint32_t)a, 50);
	editor.save_tracks();
	log.clear();
	for(long i = 0; i < 2000000 && show.saves < 2; i++) pump();
	ASSERT_EQ(show.saves, 2);
	EXPECT_EQ(log.count("export:a had 2 keys and has none now"), 1) << log.joined();
	EXPECT_EQ(log.count("export:b"), 0) << "unchanged: " << log.joined();
	std::vector<std::string> sets = dir_entries(dir + "/previous");
	ASSERT_EQ(sets.size(), 1u);
	ASSERT_TRUE(read_track_file(track_file_path(dir + "/previous/" + sets[0] + "/sync", "export:a"), &keys, &why))
			<< why;
	EXPECT_EQ(keys.size(), 2u) << "the set before the export";
	ASSERT_TRUE(read_track_file(track_file_path(show.base, "export:a"), &keys, &why)) << why;
	EXPECT_TRUE(keys.empty());

	// Only the newest sets are kept.
	for(int i = 0; i < sync_kept_exports + 3; i++) {
		sync_find_track("export:b")->set_key(SyncKey{(uint32_t)(100 + i), 1.0f, SYNC_STEP});
		export_track_files(show.base);
	}
	EXPECT_EQ(dir_entries(dir + "/previous").size(), (size_t)sync_kept_exports);
	remove_tree(dir);
}

ino_t inode_of(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// An editor sends back the project's values: six significant digits of
// what the files hold. That is no change, and only a change beyond it is
// written, to its own track's file alone.
TEST(TrackExport, WritesOnlyTheTracksWhoseKeysChanged)
{
	std::string dir = scratch_path("sync_project", "export_same");
	remove_tree(dir);
	ASSERT_EQ(mkdir(dir.c_str(), 0777), 0);
	std::string base = dir + "/sync";
	const char *names[] = {"same:a", "same:b", "same:c"};
	const std::vector<SyncKey> full = {{0, 0.123456789f, SYNC_LINEAR}, {40, -98765.4321f, SYNC_SMOOTH},
		{80, 3.14159274f, SYNC_STEP}};
	for(const char *n : names) ASSERT_TRUE(write_track_file(track_file_path(base, n), full));
	// A track with neither keys nor a file stays without one.
	sync_track("same:none");
	for(const char *n : names) {
		std::vector<SyncKey> as_project = full;
		for(SyncKey &k : as_project) k.value = rocket_value(k.value);
		ASSERT_NE(as_project[0].value, full[0].value) << "the fixture must differ below six digits";
		sync_track(n)->set_keys(as_project);
	}
	ino_t before[3];
	for(int i = 0; i < 3; i++) before[i] = inode_of(track_file_path(base, names[i]));
	std::string bytes_b = read_text_file(track_file_path(base, "same:b"));

	LogCapture log;
	TrackExport done = export_track_files(base);
	EXPECT_EQ(done.changed, 0);
	EXPECT_EQ(done.written, 0);
	EXPECT_TRUE(log.contains("no key changed")) << log.joined();
	EXPECT_EQ(dir_entries(dir).size(), 3u) << "no previous set, no new file";
	for(int i = 0; i < 3; i++) EXPECT_EQ(inode_of(track_file_path(base, names[i])), before[i]) << names[i];

	// One key moved in its sixth digit: that track alone is written.
	std::vector<SyncKey> moved = sync_find_track("same:b")->keys();
	moved[1].value = -98765.3f;
	sync_find_track("same:b")->set_keys(moved);
	log.clear();
	done = export_track_files(base);
	EXPECT_EQ(done.changed, 1);
	EXPECT_EQ(done.written, 1);
	EXPECT_EQ(log.count("same:b: 3 keys, had 3"), 1) << log.joined();
	EXPECT_EQ(log.count("same:a"), 0) << log.joined();
	EXPECT_EQ(inode_of(track_file_path(base, "same:a")), before[0]);
	EXPECT_EQ(inode_of(track_file_path(base, "same:c")), before[2]);
	EXPECT_EQ(access(track_file_path(base, "same:none").c_str(), F_OK), -1);
	std::vector<SyncKey> keys;
	std::string why;
	ASSERT_TRUE(read_track_file(track_file_path(base, "same:b"), &keys, &why)) << why;
	EXPECT_EQ(keys[1].value, -98765.3f);
	std::vector<std::string> sets = dir_entries(dir + "/previous");
	ASSERT_EQ(sets.size(), 1u);
	EXPECT_EQ(read_text_file(track_file_path(dir + "/previous/" + sets[0] + "/sync", "same:b")), bytes_b);
	remove_tree(dir);
}

// The build's show directory takes the sources' sync/ as a link: an export
// written through it is in the sources, and the next build leaves it.
TEST(ShowAssembly, AnExportSurvivesTheNextBuild)
{
	std::string root = scratch_path("sync_project", "assemble");
	remove_tree(root);
	std::string src = root + "/show", dst = root + "/build_show";
	ASSERT_EQ(system(("mkdir -p '" + src + "/sync' '" + src + "/sdr' && echo 0 > '" + src +
			"/demoscript' && echo old > '" + src + "/sync/sync_a.track'").c_str()), 0);
	std::string assemble = std::string(CMAKE_COMMAND_PATH) + " -DSRC='" + src + "' -DDST='" + dst +
			"' -P '" + TEST_SOURCE_DIR + "/../cmake/assemble_show.cmake' >/dev/null";
	ASSERT_EQ(system(assemble.c_str()), 0);
	EXPECT_EQ(read_text_file(dst + "/demoscript"), "0\n");
	EXPECT_EQ(read_text_file(dst + "/sync/sync_a.track"), "old\n");
	// By a relative path: the checkout moves with its build.
	char link[4096];
	ssize_t n = readlink((dst + "/sync").c_str(), link, sizeof link - 1);
	ASSERT_GT(n, 0);
	EXPECT_NE(link[0], '/') << std::string(link, n);
	ASSERT_EQ(rename(root.c_str(), (root + "_moved").c_str()), 0);
	EXPECT_EQ(read_text_file(root + "_moved/build_show/sync/sync_a.track"), "old\n");
	ASSERT_EQ(rename((root + "_moved").c_str(), root.c_str()), 0);

	FILE *fp = fopen((dst + "/sync/sync_a.track").c_str(), "w");  // the export
	ASSERT_TRUE(fp);
	fputs("exported\n", fp);
	fclose(fp);
	ASSERT_EQ(system(assemble.c_str()), 0);
	EXPECT_EQ(read_text_file(dst + "/sync/sync_a.track"), "exported\n");
	EXPECT_EQ(read_text_file(src + "/sync/sync_a.track"), "exported\n");

	// A show directory from before, with its own copy of sync/: set aside.
	ASSERT_EQ(system(("rm '" + dst + "/sync' && mkdir '" + dst + "/sync' && echo mine > '" + dst +
			"/sync/sync_b.track'").c_str()), 0);
	ASSERT_EQ(system((assemble + " 2>/dev/null").c_str()), 0);
	EXPECT_EQ(read_text_file(dst + "/sync/sync_a.track"), "exported\n");
	std::vector<std::string> kept;
	for(const std::string &e : dir_entries(dst)) {
		if(e.compare(0, 12, "sync.before-") == 0) kept.push_back(e);
	}
	ASSERT_EQ(kept.size(), 1u);
	EXPECT_EQ(read_text_file(dst + "/" + kept[0] + "/sync_b.track"), "mine\n");
	remove_tree(root);
}

}  // namespace
