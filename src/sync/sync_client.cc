#include "sync/sync_client.h"

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string.h>
#include <unistd.h>

#include "common/log.h"
#include "sync/sync_tracks.h"

namespace {

// The one client that hears of new tracks.
SyncClient *listening;
// More unsent bytes than this: the editor has stopped reading.
const size_t max_unsent = 4 << 20;

}  // namespace

SyncClient::SyncClient(const std::string &host, int port, SyncClientHandler *handler)
	: handler_(handler), where_(host + ":" + std::to_string(port))
{
	memset(&addr_, 0, sizeof addr_);
	struct addrinfo hints, *res = 0;
	memset(&hints, 0, sizeof hints);
	hints.ai_family = AF_UNSPEC;
	hints.ai_socktype = SOCK_STREAM;
	int err = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res);
	if(err != 0 || !res) {
		error("sync: cannot find the editor's host %s: %s", host.c_str(), gai_strerror(err));
		return;
	}
	memcpy(&addr_, res->ai_addr, res->ai_addrlen);
	addr_len_ = res->ai_addrlen;
	freeaddrinfo(res);
	listening = this;
	sync_set_track_observer(track_added);
}

SyncClient::~SyncClient()
{
	if(fd_ != -1) close(fd_);
	if(listening == this) {
		listening = 0;
		sync_set_track_observer(0);
	}
}

void SyncClient::track_added(size_t index, SyncTrack *track)
{
	SyncClient *c = listening;
	// Tracks are numbered by the order of their requests: one made before
	// the connection is asked for with the others when it is greeted.
	if(!c || c->state_ != READY || index != c->requested_) return;
	append_get_track(&c->out_, track->name());
	c->requested_++;
}

void SyncClient::poll(double now_ms)
{
	if(!valid()) return;
	if(state_ == WAITING) {
		if(now_ms < next_attempt_ms_) return;
		start_connect(now_ms);
	}
	if(state_ == CONNECTING) finish_connect(now_ms);
	if(state_ == WAITING || state_ == CONNECTING) return;

	std::string why;
	if(!flush()) {
		drop(now_ms, "went away", strerror(errno));
		return;
	}
	// What arrived before the editor closed is handled first.
	bool open = receive(&why);
	if(state_ == GREETING && in_.size() >= sync_editor_greeting_len) {
		if(in_.compare(0, sync_editor_greeting_len, sync_editor_greeting) != 0) {
			drop(now_ms, "is not a sync editor", "it did not answer the greeting");
			return;
		}
		in_.erase(0, sync_editor_greeting_len);
		on_greeted();
	}
	std::string broken;
	if(state_ == READY && !handle_messages(&broken)) {
		drop(now_ms, "sent what the protocol does not allow", broken);
		return;
	}
	if(!open) {
		if(why.empty()) {
			why = in_.empty() ? "it closed the connection" : "it closed the connection inside a message";
		}
		drop(now_ms, "went away", why);
		return;
	}
	if(!flush()) drop(now_ms, "went away", strerror(errno));
}

void SyncClient::start_connect(double now_ms)
{
	fd_ = socket(addr_.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
	if(fd_ == -1) {
		drop(now_ms, "cannot be reached", strerror(errno));
		return;
	}
	in_.clear();
	out_.clear();
	if(connect(fd_, (struct sockaddr*)&addr_, addr_len_) == 0 || errno == EINPROGRESS) {
		state_ = CONNECTING;
		return;
	}
	drop(now_ms, "cannot be reached", strerror(errno));
}

void SyncClient::finish_connect(double now_ms)
{
	struct pollfd p = {fd_, POLLOUT, 0};
	if(::poll(&p, 1, 0) <= 0) return;  // still connecting
	int err = 0;
	socklen_t len = sizeof err;
	if(getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) == -1) err = errno;
	if(err != 0) {
		drop(now_ms, "cannot be reached", strerror(err));
		return;
	}
	// Rows and requests are a few bytes each, and late ones are of no use.
	int one = 1;
	setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
	state_ = GREETING;
	out_.assign(sync_show_greeting, sync_show_greeting_len);
}

void SyncClient::on_greeted()
{
	state_ = READY;
	said_waiting_ = false;
	last_row_ = -1;
	said_refusal_.clear();
	info("sync: connected to the editor at %s", where_.c_str());
	// The tracks keep their keys until the editor sends its own for them:
	// an editor that has none for a track (or breaks off first) leaves the
	// show's keys playing.
	from_editor_.clear();
	requested_ = 0;
	for(size_t i = 0; i < sync_track_count(); i++) {
		append_get_track(&out_, sync_track_at(i)->name());
		requested_++;
	}
	handler_->on_keys_changed();
}

bool SyncClient::flush()
{
	while(!out_.empty()) {
		ssize_t n = send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL);
		if(n > 0) {
			out_.erase(0, (size_t)n);
		} else if(n == -1 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
			break;
		} else if(n == -1 && errno == EINTR) {
			continue;
		} else {
			return false;
		}
	}
	if(out_.size() > max_unsent) {
		errno = ENOBUFS;
		return false;
	}
	return true;
}

bool SyncClient::receive(std::string *why)
{
	char buf[4096];
	for(;;) {
		ssize_t n = recv(fd_, buf, sizeof buf, 0);
		if(n > 0) {
			in_.append(buf, (size_t)n);
		} else if(n == 0) {
			return false;  // closed; why is left for the caller
		} else if(errno == EAGAIN || errno == EWOULDBLOCK) {
			return true;
		} else if(errno != EINTR) {
			*why = strerror(errno);
			return false;
		}
	}
}

bool SyncClient::handle_messages(std::string *why)
{
	size_t pos = 0;
	bool ok = true;
	while(ok && state_ == READY) {
		SyncMessage msg;
		size_t used = 0;
		SyncParse res = parse_editor_message((const uint8_t*)in_.data() + pos, in_.size() - pos,
				requested_, &msg, &used, why);
		if(res == SYNC_INCOMPLETE) break;
		if(res == SYNC_BROKEN) {
			ok = false;
			break;
		}
		pos += used;
		switch(msg.command) {
		case SYNC_CMD_SET_KEY:
			editor_track(msg.track)->set_key(SyncKey{msg.row, msg.value, msg.interpolation});
			handler_->on_keys_changed();
			break;
		case SYNC_CMD_DELETE_KEY:
			editor_track(msg.track)->delete_key(msg.row);
			handler_->on_keys_changed();
			break;
		case SYNC_CMD_SET_ROW:
			last_row_ = msg.row;
			handler_->on_seek(msg.row);
			break;
		case SYNC_CMD_PAUSE:
			handler_->on_pause(msg.pause);
			break;
		case SYNC_CMD_SAVE_TRACKS:
			handler_->on_save();
			break;
		default:
			break;
		}
	}
	in_.erase(0, pos);
	return ok;
}

SyncTrack *SyncClient::editor_track(uint32_t index)
{
	SyncTrack *track = sync_track_at(index);
	if(from_editor_.size() <= index) from_editor_.resize(index + 1, false);
	if(!from_editor_[index]) {
		// The first word of this editor on the track: its keys replace the show's.
		track->clear();
		from_editor_[index] = true;
	}
	return track;
}

void SyncClient::report_row(uint32_t row)
{
	if(state_ != READY || (int64_t)row == last_row_) return;
	last_row_ = row;
	append_set_row(&out_, row);
}

void SyncClient::drop(double now_ms, const char *what, const std::string &why)
{
	bool was_connected = state_ == READY || state_ == GREETING;
	disconnect(now_ms);
	if(was_connected) {
		// An editor that fails the same way at every attempt (a bad
		// greeting, say) is reported once, until it fails otherwise.
		std::string refusal = std::string(what) + " (" + why + ")";
		if(refusal != said_refusal_) {
			warning("sync: the editor at %s %s; waiting for it again", where_.c_str(), refusal.c_str());
		}
		said_refusal_ = refusal;
		said_waiting_ = true;
	} else if(!said_waiting_) {
		info("sync: no editor at %s (%s); trying again every %d s", where_.c_str(), why.c_str(),
				retry_ms / 1000);
		said_waiting_ = true;
	}
}

void SyncClient::disconnect(double now_ms)
{
	if(fd_ != -1) close(fd_);
	fd_ = -1;
	in_.clear();
	out_.clear();
	state_ = WAITING;
	requested_ = 0;
	next_attempt_ms_ = now_ms + retry_ms;
}
