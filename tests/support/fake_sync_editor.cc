/*
 * Plays the editor's end of the sync protocol over one TCP connection on loopback. The constructor
 * binds to port 0 so the kernel picks a free port, which port() then reports. accept_show waits
 * for the show, checks its 19-byte greeting and answers it. Every read goes through read_exact,
 * which turns the pump whenever nothing is readable, so the show running in the same thread can
 * make progress. Messages are a one-byte command followed by big-endian 32-bit fields, built by
 * put_u32 and parsed by get_u32, and every message in either direction is appended to log_.
 */
#include "fake_sync_editor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace {

// Far more turns than any wait takes when the show does its part.
const long max_turns = 2000000;

bool readable(int fd)
{
	struct pollfd p = {fd, POLLIN, 0};
	// A zero timeout makes this a non-blocking check; the pump loops depend on it never waiting.
	return ::poll(&p, 1, 0) > 0;
}

void put_u32(std::string *s, uint32_t v)
{
	// Writes the most significant byte first; for example, 0x01020304 becomes the bytes 01 02 03
	// 04.
	for(int shift = 24; shift >= 0; shift -= 8) *s += (char)(v >> shift & 0xff);
}

uint32_t get_u32(const std::string &s, size_t at)
{
	const unsigned char *p = (const unsigned char*)s.data() + at;
	return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

}  // namespace

FakeSyncEditor::FakeSyncEditor()
{
	listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	struct sockaddr_in a;
	memset(&a, 0, sizeof a);
	a.sin_family = AF_INET;
	a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	a.sin_port = 0;  // any free port
	socklen_t len = sizeof a;
	// getsockname is needed to learn which port the kernel chose for port 0. On any failure port_
	// stays 0.
	if(listen_fd_ == -1 || bind(listen_fd_, (struct sockaddr*)&a, sizeof a) == -1 ||
			listen(listen_fd_, 4) == -1 || getsockname(listen_fd_, (struct sockaddr*)&a, &len) == -1) {
		return;
	}
	port_ = ntohs(a.sin_port);
}

FakeSyncEditor::~FakeSyncEditor()
{
	close_show();
	if(listen_fd_ != -1) close(listen_fd_);
}

bool FakeSyncEditor::accept_show(const Pump &pump, const std::string &answer)
{
	close_show();
	// Pumps until a connection is pending or max_turns run out. The second readable check tells a
	// timeout apart from a ready socket.
	for(long i = 0; i < max_turns && !readable(listen_fd_); i++) pump();
	if(!readable(listen_fd_)) return false;
	fd_ = accept4(listen_fd_, 0, 0, SOCK_CLOEXEC);
	int one = 1;
	// TCP_NODELAY sends the small protocol messages at once instead of holding them back to
	// coalesce them.
	if(fd_ != -1) setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
	std::string greeting;
	if(fd_ == -1 || !read_exact(pump, 19, &greeting)) return false;
	log_ += "show -> editor: \"" + greeting + "\"\n";
	if(greeting != "hello, synctracker!") return false;
	send_bytes(answer, "\"" + answer + "\"");
	return true;
}

bool FakeSyncEditor::read_exact(const Pump &pump, size_t n, std::string *out)
{
	out->clear();
	for(long i = 0; out->size() < n && i < max_turns; i++) {
		if(!readable(fd_)) {
			pump();
			continue;
		}
		char buf[256];
		// Asks for no more than the bytes still missing, so the bytes of the next message stay in
		// the socket.
		ssize_t got = recv(fd_, buf, std::min(sizeof buf, n - out->size()), 0);
		// Zero means the show closed the connection and a negative result is an error; either one
		// ends the read with false.
		if(got <= 0) return false;
		out->append(buf, (size_t)got);
	}
	return out->size() == n;
}

bool FakeSyncEditor::read_get_track(const Pump &pump, std::string *name)
{
	std::string head;
	// A GET_TRACK is command byte 2 and a 32-bit name length, then the name. For example, head 02
	// 00 00 00 03 leads to reading three bytes of name.
	if(!read_exact(pump, 5, &head) || head[0] != 2) return false;
	if(!read_exact(pump, get_u32(head, 1), name)) return false;
	log_ += "show -> editor: GET_TRACK \"" + *name + "\"\n";
	return true;
}

std::vector<std::string> FakeSyncEditor::read_track_list(const Pump &pump)
{
	std::vector<std::string> names;
	std::string name;
	while(has_pending(pump) && read_get_track(pump, &name)) names.push_back(name);
	return names;
}

bool FakeSyncEditor::read_set_row(const Pump &pump, uint32_t *row)
{
	std::string msg;
	// SET_ROW from the show is command 3 with the row as one 32-bit field, five bytes in all.
	if(!read_exact(pump, 5, &msg) || msg[0] != 3) return false;
	*row = get_u32(msg, 1);
	log_ += "show -> editor: SET_ROW " + std::to_string(*row) + "\n";
	return true;
}

bool FakeSyncEditor::wait_for_close(const Pump &pump)
{
	for(long i = 0; fd_ != -1 && i < max_turns; i++) {
		if(!readable(fd_)) {
			pump();
			continue;
		}
		char buf[256];
		// Incoming data is dropped; only a recv that returns zero or fails counts as the close.
		if(recv(fd_, buf, sizeof buf, 0) <= 0) {
			log_ += "show closed the connection\n";
			close_show();
			return true;
		}
	}
	return false;
}

bool FakeSyncEditor::has_pending(const Pump &pump)
{
	pump();
	return readable(fd_);
}

void FakeSyncEditor::send_bytes(const std::string &bytes, const std::string &what)
{
	log_ += "editor -> show: " + what + "\n";
	size_t sent = 0;
	while(fd_ != -1 && sent < bytes.size()) {
		// MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE. A partial send loops on the
		// remainder, and a failed send stops sending without a report.
		ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
		if(n <= 0) break;
		sent += (size_t)n;
	}
}

void FakeSyncEditor::set_key(uint32_t track, uint32_t row, float value, uint8_t interpolation)
{
	// SET_KEY is command 0, then track, row, the float's raw bits as a big-endian word (copied out
	// with memcpy) and one interpolation byte, for 14 bytes in all.
	std::string m(1, 0);
	put_u32(&m, track);
	put_u32(&m, row);
	uint32_t bits;
	memcpy(&bits, &value, 4);
	put_u32(&m, bits);
	m += (char)interpolation;
	send_bytes(m, "SET_KEY track " + std::to_string(track) + " row " + std::to_string(row) +
			" value " + std::to_string(value) + " interpolation " + std::to_string(interpolation));
}

void FakeSyncEditor::delete_key(uint32_t track, uint32_t row)
{
	std::string m(1, 1);
	put_u32(&m, track);
	put_u32(&m, row);
	send_bytes(m, "DELETE_KEY track " + std::to_string(track) + " row " + std::to_string(row));
}

void FakeSyncEditor::set_row(uint32_t row)
{
	std::string m(1, 3);
	put_u32(&m, row);
	send_bytes(m, "SET_ROW " + std::to_string(row));
}

void FakeSyncEditor::pause(bool p)
{
	std::string m(1, 4);
	// PAUSE carries one byte: 1 to pause and 0 to resume.
	m += (char)(p ? 1 : 0);
	send_bytes(m, std::string("PAUSE ") + (p ? "1" : "0"));
}

void FakeSyncEditor::save_tracks()
{
	send_bytes(std::string(1, 5), "SAVE_TRACKS");
}

void FakeSyncEditor::send_raw(const std::string &bytes)
{
	std::string hex;
	char b[4];
	for(unsigned char c : bytes) {
		// Each byte becomes two lowercase hex digits; b has room for the two digits plus the
		// terminator.
		snprintf(b, sizeof b, "%02x", c);
		hex += b;
	}
	send_bytes(bytes, "raw bytes " + hex);
}

void FakeSyncEditor::close_show()
{
	// Returns early when no connection is open, so the destructor and accept_show can call it
	// whatever the state.
	if(fd_ == -1) return;
	close(fd_);
	fd_ = -1;
	log_ += "editor: connection closed\n";
}
