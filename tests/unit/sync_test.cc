// Sync tracks: values between keys, the track files byte for byte, the
// editor's messages, and the show's side of a connection to an editor (a
// fake one on a loopback port) through greeting, keys, cursor moves,
// pauses, saving, and an editor that breaks off or talks nonsense.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_sync_editor.h"
#include "log_capture.h"
#include "sync/sync_client.h"
#include "sync/sync_protocol.h"
#include "sync/sync_tracks.h"
#include "sync/track_file.h"
#include "show_copy.h"

namespace {

void write_file(const std::string &path, const std::string &data)
{
	FILE *fp = fopen(path.c_str(), "wb");
	ASSERT_TRUE(fp) << path;
	fwrite(data.data(), 1, data.size(), fp);
	fclose(fp);
}

std::string scratch_dir()
{
	char tmpl[] = "/tmp/sync_test_XXXXXX";
	return mkdtemp(tmpl) ? tmpl : "";
}

TEST(SyncTrack, ValueBetweenKeysFollowsTheEarlierKeysInterpolation)
{
	struct Case {
		uint8_t interpolation;
		double row;
		float expected;
	} cases[] = {
		// Keys at rows 10 (value 2) and 20 (value 6).
		{SYNC_STEP, 15.0, 2.0f},
		{SYNC_STEP, 19.99, 2.0f},
		{SYNC_LINEAR, 15.0, 4.0f},
		{SYNC_LINEAR, 12.5, 3.0f},
		{SYNC_SMOOTH, 15.0, 4.0f},             // t = 0.5 stays 0.5
		{SYNC_SMOOTH, 12.5, 2.0f + 4.0f * 0.15625f},  // 0.25² · (3 − 0.5)
		{SYNC_RAMP, 15.0, 3.0f},               // 0.5² = 0.25
		{SYNC_RAMP, 17.5, 2.0f + 4.0f * 0.5625f},
		// Outside the keys, whatever the interpolation.
		{SYNC_LINEAR, 0.0, 2.0f},
		{SYNC_LINEAR, 10.0, 2.0f},
		{SYNC_RAMP, 20.0, 6.0f},
		{SYNC_SMOOTH, 1e6, 6.0f},
	};
	for(const Case &c : cases) {
		SyncTrack t("t");
		t.set_key(SyncKey{20, 6.0f, SYNC_STEP});
		t.set_key(SyncKey{10, 2.0f, c.interpolation});
		EXPECT_FLOAT_EQ(t.value(c.row), c.expected) << "interpolation " << (int)c.interpolation
				<< " at row " << c.row;
	}

	SyncTrack t("t");
	EXPECT_FALSE(t.is_set());
	EXPECT_EQ(t.value_or(5.0, 7.5f), 7.5f);  // not set: the user's own value
	t.set_key(SyncKey{4, 1.0f, SYNC_LINEAR});
	EXPECT_EQ(t.value_or(5.0, 7.5f), 1.0f);
	t.set_key(SyncKey{4, 3.0f, SYNC_LINEAR});  // the same row: replaced
	EXPECT_EQ(t.keys().size(), 1u);
	t.delete_key(4);
	EXPECT_FALSE(t.is_set());
}

TEST(SyncTrack, RowsFollowTheTempo)
{
	ASSERT_TRUE(sync_set_row_rate(125.0, 8));
	EXPECT_DOUBLE_EQ(sync_row_ms(), 60.0);
	EXPECT_DOUBLE_EQ(sync_row_at(6030.0), 100.5);
	EXPECT_EQ(sync_row_start_ms(100), 6000u);
	ASSERT_TRUE(sync_set_row_rate(130.0, 4));
	EXPECT_EQ(sync_row_start_ms(7), 808u);  // 807.69 rounded up: inside row 7
	EXPECT_FALSE(sync_set_row_rate(0.0, 8));
	EXPECT_FALSE(sync_set_row_rate(125.0, 0));
	sync_set_row_rate(sync_default_bpm, sync_default_rows_per_beat);
}

TEST(TrackFile, NamesAndBytesFollowTheFormat)
{
	EXPECT_EQ(encode_track_name("show:fade"), "show-3Afade");
	EXPECT_EQ(encode_track_name("plat:cam.x"), "plat-3Acam.x");
	EXPECT_EQ(encode_track_name("a b_c/D9\xff"), "a-20b_c/D9-FF");
	std::string name;
	EXPECT_TRUE(decode_track_file_name("sync_show-3Afade.track", "sync", &name));
	EXPECT_EQ(name, "show:fade");
	EXPECT_FALSE(decode_track_file_name("sync_show-3.track", "sync", &name));
	EXPECT_FALSE(decode_track_file_name("other_x.track", "sync", &name));
	EXPECT_EQ(track_file_path("sync/sync", "show:fade"), "sync/sync_show-3Afade.track");

	std::string dir = scratch_dir();
	ASSERT_FALSE(dir.empty());
	std::string path = dir + "/sync_t.track";
	std::vector<SyncKey> keys = {{3, 1.0f, SYNC_LINEAR}, {258, -2.5f, SYNC_RAMP}};
	ASSERT_TRUE(write_track_file(path, keys));
	// Count 2, then row 3, 1.0f, linear; row 258, -2.5f, ramp: little-endian, packed.
	const unsigned char expected[] = {
		2, 0, 0, 0,
		3, 0, 0, 0, 0x00, 0x00, 0x80, 0x3f, 1,
		2, 1, 0, 0, 0x00, 0x00, 0x20, 0xc0, 3,
	};
	EXPECT_EQ(read_text_file(path), std::string((const char*)expected, sizeof expected));

	std::vector<SyncKey> back;
	std::string why;
	ASSERT_TRUE(read_track_file(path, &back, &why)) << why;
	ASSERT_EQ(back.size(), 2u);
	EXPECT_EQ(back[1].row, 258u);
	EXPECT_EQ(back[1].value, -2.5f);
	EXPECT_EQ(back[1].interpolation, SYNC_RAMP);
	unlink(path.c_str());
	rmdir(dir.c_str());
}

TEST(TrackFile, ACorruptFileIsReportedOnceAndItsTrackPlaysWithoutKeys)
{
	std::string one_key("\x01\x00\x00\x00" "\x05\x00\x00\x00" "\x00\x00\x80\x3f" "\x01", 13);
	struct Case {
		const char *what;
		std::string bytes;
		const char *reason;
	} cases[] = {
		{"empty", "", "shorter than its key count"},
		{"cut short", one_key.substr(0, 10), "1 keys need 13 bytes, the file has 10"},
		{"too long", one_key + "x", "the file has 14"},
		{"negative count", std::string("\xff\xff\xff\xff", 4), "negative key count"},
		{"bad interpolation", one_key.substr(0, 12) + "\x07", "unknown interpolation 7"},
		{"rows out of order", std::string("\x02\x00\x00\x00", 4) + one_key.substr(4) + one_key.substr(4),
				"row 5 does not follow row 5"},
		{"not a number", one_key.substr(0, 8) + std::string("\x00\x00\xc0\x7f", 4) + "\x01", "not a number"},
	};
	std::string dir = scratch_dir();
	ASSERT_FALSE(dir.empty());
	std::string base = dir + "/sync";
	for(const Case &c : cases) {
		SCOPED_TRACE(c.what);
		std::string bad = base + "_corrupt-3Atrack.track";
		write_file(bad, c.bytes);
		write_file(base + "_good-3Atrack.track", one_key);
		sync_track("corrupt:track")->set_key(SyncKey{1, 9.0f, SYNC_STEP});

		LogCapture log;
		EXPECT_EQ(load_track_files(base), 1);
		EXPECT_EQ(log.count("E: "), 1) << log.joined();
		EXPECT_EQ(log.count(bad), 1) << log.joined();
		EXPECT_TRUE(log.contains(c.reason)) << log.joined();
		EXPECT_FALSE(sync_find_track("corrupt:track")->is_set());
		EXPECT_EQ(sync_value_at("good:track", 300, 0.0f), 1.0f);
		unlink(bad.c_str());
	}
	unlink((base + "_good-3Atrack.track").c_str());
	rmdir(dir.c_str());
}

TEST(SyncProtocol, MessagesTheEditorMayNotSendCloseTheConnection)
{
	struct Case {
		const char *what;
		std::string bytes;
		const char *why;
	} cases[] = {
		{"unknown command", "\x09", "unknown command 9"},
		{"a request only the show sends", std::string("\x02\x00\x00\x00\x01x", 6), "unknown command 2"},
		{"bad interpolation", std::string("\x00\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00\x00\x04", 14),
				"unknown interpolation 4"},
		{"key on a track never asked for", std::string("\x01\x00\x00\x00\x02\x00\x00\x00\x00", 9),
				"a key on track 2, of 2 asked for"},
	};
	for(const Case &c : cases) {
		SyncMessage msg;
		size_t used = 0;
		std::string why;
		EXPECT_EQ(parse_editor_message((const uint8_t*)c.bytes.data(), c.bytes.size(), 2, &msg, &used, &why),
				SYNC_BROKEN) << c.what;
		EXPECT_EQ(why, c.why) << c.what;
	}

	// Every message cut anywhere waits for the rest.
	std::string key("\x00\x00\x00\x00\x01\x00\x00\x00\x02\x3f\x80\x00\x00\x03", 14);
	for(size_t n = 0; n < key.size(); n++) {
		SyncMessage msg;
		size_t used = 0;
		std::string why;
		EXPECT_EQ(parse_editor_message((const uint8_t*)key.data(), n, 2, &msg, &used, &why), SYNC_INCOMPLETE) << n;
	}
}

// What the show did on the editor's requests.
struct Recorder : public SyncClientHandler {
	std::vector<std::string> events;
	void on_seek(uint32_t row) override { events.push_back("seek " + std::to_string(row)); }
	void on_pause(bool p) override { events.push_back(p ? "pause" : "play"); }
	void on_save() override { events.push_back("save"); }
	void on_keys_changed() override { keys_changed++; }
	int keys_changed = 0;
};

TEST(SyncClient, GreetsAsksForEveryTrackAndFollowsTheEditor)
{
	FakeSyncEditor editor;
	ASSERT_NE(editor.port(), 0);
	SyncTrack *a = sync_track("client:a");
	SyncTrack *b = sync_track("client:b");
	// From files: a track keeps its keys until the editor sends its own.
	a->set_key(SyncKey{0, 5.0f, SYNC_STEP});
	b->set_key(SyncKey{0, 9.0f, SYNC_STEP});

	Recorder rec;
	SyncClient client("127.0.0.1", editor.port(), &rec);
	double now = 1000;
	auto pump = [&]() { client.poll(now); };
	ASSERT_TRUE(editor.accept_show(pump));
	std::vector<std::string> names = editor.read_track_list(pump);
	ASSERT_TRUE(client.connected());
	// Every track, in the order first asked for: that order is their index.
	ASSERT_EQ(names.size(), sync_track_count());
	for(size_t i = 0; i < names.size(); i++) EXPECT_EQ(names[i], sync_track_at(i)->name());
	EXPECT_EQ(a->value(0.0), 5.0f);
	EXPECT_EQ(b->value(0.0), 9.0f);
	size_t ib = 0;
	while(ib < names.size() && names[ib] != "client:b") ib++;

	// A track asked for later gets the next index at once.
	SyncTrack *c = sync_track("client:c");
	std::string name;
	ASSERT_TRUE(editor.read_get_track(pump, &name));
	EXPECT_EQ(name, "client:c");

	editor.set_key((uint32_t)ib, 10, 1.0f, SYNC_LINEAR);
	editor.set_key((uint32_t)ib, 20, 3.0f, SYNC_STEP);
	editor.set_key((uint32_t)names.size(), 0, 7.0f, SYNC_STEP);  // client:c
	editor.delete_key((uint32_t)ib, 20);
	editor.set_key((uint32_t)ib, 30, 5.0f, SYNC_STEP);
	editor.set_row(42);
	editor.pause(true);
	editor.pause(false);
	editor.save_tracks();
	editor.set_row(43);
	for(long i = 0; i < 2000000 && rec.events.size() < 5; i++) pump();
	// The editor's own row is not sent back; the show's next one is.
	client.report_row(43);
	client.report_row(44);
	uint32_t row = 0;
	ASSERT_TRUE(editor.read_set_row(pump, &row));
	EXPECT_EQ(row, 44u);
	EXPECT_FALSE(editor.has_pending(pump));

	EXPECT_EQ(rec.events, (std::vector<std::string>{"seek 42", "pause", "play", "save", "seek 43"}));
	EXPECT_FLOAT_EQ(b->value(20.0), 3.0f);  // linear from 1 at row 10 to 5 at row 30
	EXPECT_EQ(b->value(0.0), 1.0f) << "the file's key went with the editor's first";
	EXPECT_EQ(c->value(0.0), 7.0f);
	EXPECT_EQ(a->value(0.0), 5.0f) << "the editor sent nothing for it";
	EXPECT_GE(rec.keys_changed, 5);
	printf("%s", editor.transcript().c_str());
}

TEST(SyncClient, AnEditorThatBreaksOffIsLoggedOnceAndWaitedForAgain)
{
	FakeSyncEditor editor;
	ASSERT_NE(editor.port(), 0);
	SyncTrack *t = sync_track("gone:t");
	Recorder rec;
	SyncClient client("127.0.0.1", editor.port(), &rec);
	double now = 0;
	auto pump = [&]() { client.poll(now); };

	struct Ending {
		const char *what;
		std::string bytes;   // sent after a good key
		bool close;          // then the editor closes
		const char *logged;
	} endings[] = {
		{"closing inside a key", std::string("\x00\x00\x00", 3), true, "closed the connection inside a message"},
		{"closing between messages", "", true, "it closed the connection)"},
		{"garbage", "\x63garbage", false, "sent what the protocol does not allow (unknown command 99)"},
		{"a value that is no number", std::string("\x00\x00\x00\x00\x00\x00\x00\x00\x05\x7f\xc0\x00\x00\x00", 14),
				false, "whose value is not a finite number"},
	};
	for(const Ending &e : endings) {
		SCOPED_TRACE(e.what);
		ASSERT_TRUE(editor.accept_show(pump));
		std::vector<std::string> names = editor.read_track_list(pump);
		size_t index = 0;
		while(index < names.size() && names[index] != "gone:t") index++;
		ASSERT_LT(index, names.size());
		editor.set_key((uint32_t)index, 5, 2.0f, SYNC_STEP);
		std::string bytes = e.bytes;
		if(bytes.size() == 14) bytes[4] = (char)index;  // the key on this track
		editor.send_raw(bytes);
		if(e.close) editor.close_show();

		LogCapture log;
		for(long i = 0; i < 2000000 && client.connected(); i++) client.poll(now);
		EXPECT_FALSE(client.connected());
		EXPECT_EQ(log.messages().size(), 1u) << log.joined();
		EXPECT_TRUE(log.contains(e.logged)) << log.joined();
		// The key that came whole stays; the show goes on with it.
		EXPECT_EQ(t->value(5.0), 2.0f);

		// Nothing more is tried, or logged, until the wait is over.
		client.poll(now + SyncClient::retry_ms - 1);
		EXPECT_EQ(log.messages().size(), 1u) << log.joined();
		now += SyncClient::retry_ms;
	}

	// Back again, an editor that sends junk before any key: every track
	// is asked for anew, and the show plays on with the keys it had.
	ASSERT_TRUE(editor.accept_show(pump));
	EXPECT_FALSE(editor.read_track_list(pump).empty());
	editor.send_raw("\x63");
	for(long i = 0; i < 2000000 && client.connected(); i++) client.poll(now);
	EXPECT_FALSE(client.connected());
	EXPECT_EQ(t->value(5.0), 2.0f);
	now += SyncClient::retry_ms;

	// An editor that answers the greeting wrongly at every attempt is
	// reported once, not every two seconds.
	LogCapture log;
	for(int attempt = 0; attempt < 3; attempt++) {
		ASSERT_TRUE(editor.accept_show(pump, "hello, nobody"));
		ASSERT_TRUE(editor.wait_for_close(pump));
		now += SyncClient::retry_ms;
	}
	EXPECT_EQ(log.count("is not a sync editor"), 1) << log.joined();
	EXPECT_EQ(t->value(5.0), 2.0f);
}

TEST(SyncClient, WithoutAnEditorTheShowIsToldOnceAndNothingWaits)
{
	int port;
	{
		FakeSyncEditor gone;  // a port that was free a moment ago
		port = gone.port();
	}
	Recorder rec;
	SyncClient client("127.0.0.1", port, &rec);
	LogCapture log;
	for(int attempt = 0; attempt < 3; attempt++) {
		for(int i = 0; i < 100; i++) client.poll(attempt * SyncClient::retry_ms);
	}
	EXPECT_FALSE(client.connected());
	EXPECT_EQ(log.count("no editor at 127.0.0.1:" + std::to_string(port)), 1) << log.joined();
	EXPECT_EQ(log.messages().size(), 1u) << log.joined();
}

}  // namespace
