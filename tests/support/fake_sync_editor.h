// A sync editor for tests: a server on a free loopback port that speaks
// the editor's side of the protocol. The show under test runs in the same
// thread, so every wait here turns a pump (the show's poll) until the
// socket has what is waited for; nothing sleeps. A wait gives up (false)
// after a very large number of turns, rather than hang.
#ifndef TEST_SUPPORT_FAKE_SYNC_EDITOR_H_
#define TEST_SUPPORT_FAKE_SYNC_EDITOR_H_

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

class FakeSyncEditor {
public:
	typedef std::function<void()> Pump;

	FakeSyncEditor();   // listens; port() is 0 when that failed
	~FakeSyncEditor();

	int port() const { return port_; }
	// Accepts the show's connection, reads its greeting and answers it
	// (with the editor's greeting, or what a broken editor says instead).
	bool accept_show(const Pump &pump, const std::string &answer = "hello, demo!");
	// Reads one GET_TRACK and gives its name.
	bool read_get_track(const Pump &pump, std::string *name);
	// Reads GET_TRACKs until none follows at once (after the pump has
	// turned and nothing more came).
	std::vector<std::string> read_track_list(const Pump &pump);
	// Reads one SET_ROW.
	bool read_set_row(const Pump &pump, uint32_t *row);
	// Reads and drops whatever the show sends until it closes the connection.
	bool wait_for_close(const Pump &pump);
	// Whether the show has sent anything not yet read, after a turn.
	bool has_pending(const Pump &pump);

	void set_key(uint32_t track, uint32_t row, float value, uint8_t interpolation);
	void delete_key(uint32_t track, uint32_t row);
	void set_row(uint32_t row);
	void pause(bool pause);
	void save_tracks();
	// Anything at all, to break the protocol or cut a message short.
	void send_raw(const std::string &bytes);
	// Closes the show's connection (the listening socket stays).
	void close_show();

	// Every message in both directions, one a line, for a transcript.
	const std::string &transcript() const { return log_; }

private:
	bool read_exact(const Pump &pump, size_t n, std::string *out);
	void send_bytes(const std::string &bytes, const std::string &what);

	int listen_fd_ = -1, fd_ = -1;
	int port_ = 0;
	std::string log_;
};

#endif  // TEST_SUPPORT_FAKE_SYNC_EDITOR_H_
