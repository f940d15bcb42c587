// The show's side of a connection to a sync editor. Everything happens in
// poll(), which never waits: the socket is non-blocking, a connect in
// progress is looked at on the next turn, and with no editor listening a
// new attempt is made every few seconds. On connecting, the show greets
// and asks for every track (sync_tracks.h), in order; a track asked for
// later is requested at once. The editor's keys go into the tracks as they
// arrive: the first key the editor sends for a track replaces the keys the
// track had, and a track the editor sends nothing for keeps them. An
// editor that closes, or sends what the protocol does not allow (a value
// that is not a finite number among it), is dropped with one log line and
// waited for again; the tracks keep the keys they had. An editor that
// fails the same way at every attempt is reported once.
#ifndef SYNC_SYNC_CLIENT_H_
#define SYNC_SYNC_CLIENT_H_

#include <stdint.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "sync/sync_protocol.h"

// What the show does on the editor's requests.
class SyncClientHandler {
public:
	virtual ~SyncClientHandler() {}
	// The editor's cursor moved to the row.
	virtual void on_seek(uint32_t row) = 0;
	virtual void on_pause(bool pause) = 0;
	// Write every track to its file.
	virtual void on_save() = 0;
	// A key was set or deleted, or the keys were forgotten.
	virtual void on_keys_changed() = 0;
};

class SyncClient {
public:
	// How long after a failed attempt or a lost editor the next one is made.
	static const int retry_ms = 2000;

	// host: a name or address, resolved here (once); false from valid()
	// when it does not resolve, after an error.
	SyncClient(const std::string &host, int port, SyncClientHandler *handler);
	~SyncClient();
	SyncClient(const SyncClient &) = delete;
	SyncClient &operator=(const SyncClient &) = delete;

	bool valid() const { return addr_len_ > 0; }
	// Greeted and serving.
	bool connected() const { return state_ == READY; }
	// "HOST:PORT", for messages.
	const std::string &where() const { return where_; }

	// One turn: connects when due, sends what waits, reads and handles
	// every whole message that has arrived. now_ms: a monotonic clock.
	void poll(double now_ms);
	// The show is at this row: sent to the editor when it differs from the
	// last row either side named, so that its cursor follows the show.
	void report_row(uint32_t row);
	// Drops the connection (no log line) and waits for the editor again.
	void disconnect(double now_ms);

private:
	enum State { WAITING, CONNECTING, GREETING, READY };

	void start_connect(double now_ms);
	void finish_connect(double now_ms);
	void on_greeted();
	bool flush();
	bool receive(std::string *why);
	bool handle_messages(std::string *why);
	void drop(double now_ms, const char *what, const std::string &why);
	// The track of the editor's message; its keys go when the editor first
	// speaks of it on this connection.
	class SyncTrack *editor_track(uint32_t index);
	static void track_added(size_t index, class SyncTrack *track);

	SyncClientHandler *handler_;
	std::string where_;
	struct sockaddr_storage addr_;
	socklen_t addr_len_ = 0;

	State state_ = WAITING;
	int fd_ = -1;
	double next_attempt_ms_ = 0;
	bool said_waiting_ = false;  // the wait has been logged
	std::string in_, out_;
	size_t requested_ = 0;       // tracks asked for on this connection
	int64_t last_row_ = -1;      // the last row either side named
	std::vector<bool> from_editor_;  // by track: the editor has sent keys for it
	std::string said_refusal_;   // the last way an editor failed, as logged
};

#endif  // SYNC_SYNC_CLIENT_H_
