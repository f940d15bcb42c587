#include "common/log_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/log.h"

namespace {

const char *const default_log_fname = "/tmp/quelmar.log";
const size_t name_size = 4096;

char given_fname[256];       // from set_log_filename; empty: not given
char moved_from[name_size];  // a name found taken by someone else ...
char moved_to[name_size];    // ... and the user's own name used instead

// The name asked for, before any move.
const char *asked_name()
{
	if(given_fname[0]) return given_fname;
	const char *env = getenv("QUELMAR_LOG");
	if(env && *env) return env;
	return default_log_fname;
}

bool moved(const char *name)
{
	return moved_to[0] && strcmp(moved_from, name) == 0;
}

// strlcpy-like; false when the text did not fit.
bool copy_name(char *dest, const char *src)
{
	size_t len = strlen(src);
	if(len >= name_size) return false;
	memcpy(dest, src, len + 1);
	return true;
}

// The decimal digits of the effective user id.
void uid_text(char *buf)
{
	char rev[16];
	int n = 0;
	unsigned long uid = geteuid();
	do {
		rev[n++] = '0' + uid % 10;
		uid /= 10;
	} while(uid);
	while(n) *buf++ = rev[--n];
	*buf = 0;
}

// "dir/quelmar.log" -> "dir/quelmar-UID.log"; a name without an extension
// gets "-UID" at its end.
bool own_variant(const char *name, char *res)
{
	char uid[16];
	uid_text(uid);
	const char *base = strrchr(name, '/');
	base = base ? base + 1 : name;
	const char *dot = strrchr(base, '.');
	if(!dot || dot == base) dot = base + strlen(base);
	size_t head = dot - name;
	if(head + 1 + strlen(uid) + strlen(dot) >= name_size) return false;
	memcpy(res, name, head);
	res[head] = '-';
	strcpy(res + head + 1, uid);
	strcat(res, dot);
	return true;
}

// "quelmar.log" in the user's private runtime folder, when there is one.
bool runtime_variant(char *res)
{
	const char *dir = getenv("XDG_RUNTIME_DIR");
	const char *file = "/quelmar.log";
	if(!dir || dir[0] != '/' || strlen(dir) + strlen(file) >= name_size) return false;
	strcpy(res, dir);
	strcat(res, file);
	return true;
}

struct Attempt {
	int fd;
	bool taken;          // by a link or someone else's file: another name may do
	const char *reason;  // null: see err
	int err;
};

Attempt refuse(int fd, const char *reason)
{
	close(fd);
	return Attempt{-1, true, reason, 0};
}

// Opens name for appending if it is, or can be made, the user's own plain
// file with one name. Non-blocking, so that a named pipe planted there
// cannot hang the program; it is refused a moment later anyway.
Attempt open_own_file(const char *name, bool empty_it)
{
	int fd = open(name, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
	if(fd == -1) {
		int err = errno;
		switch(err) {
		case ELOOP:
			return Attempt{-1, true, "it is a symbolic link", 0};
		case EISDIR:
		case ENXIO:  // a named pipe nobody reads
			return Attempt{-1, true, "it is not a plain file", 0};
		case EACCES:  // also another user's file in a sticky folder
		case EPERM:
		case ETXTBSY:
			return Attempt{-1, true, 0, err};
		default:
			return Attempt{-1, false, 0, err};
		}
	}
	struct stat st;
	if(fstat(fd, &st) == -1) {
		int err = errno;
		close(fd);
		return Attempt{-1, false, 0, err};
	}
	if(!S_ISREG(st.st_mode)) return refuse(fd, "it is not a plain file");
	if(st.st_uid != geteuid()) return refuse(fd, "it belongs to another user");
	// A hard link to a file of the user's elsewhere would be written through.
	if(st.st_nlink > 1) return refuse(fd, "it has another name (a hard link)");
	if(empty_it && ftruncate(fd, 0) == -1) {
		int err = errno;
		close(fd);
		return Attempt{-1, false, 0, err};
	}
	return Attempt{fd, false, 0, 0};
}

}  // namespace

LogFileOpen open_log_file(bool empty_it)
{
	const char *name = asked_name();
	if(moved(name)) {
		Attempt a = open_own_file(moved_to, empty_it);
		return LogFileOpen{a.fd, 0, a.reason, a.err};
	}
	Attempt first = open_own_file(name, empty_it);
	if(first.fd != -1 || !first.taken) {
		return LogFileOpen{first.fd, 0, first.reason, first.err};
	}

	char other[2][name_size];
	int count = 0;
	if(own_variant(name, other[count])) count++;
	if(runtime_variant(other[count])) count++;
	for(int i = 0; i < count; i++) {
		if(strcmp(other[i], name) == 0) continue;
		Attempt a = open_own_file(other[i], empty_it);
		if(a.fd == -1) continue;
		if(!copy_name(moved_from, name)) {
			close(a.fd);
			break;
		}
		copy_name(moved_to, other[i]);
		return LogFileOpen{a.fd, name, first.reason, first.err};
	}
	return LogFileOpen{-1, 0, first.reason, first.err};
}

const char *log_open_reason(const LogFileOpen &log)
{
	return log.reason ? log.reason : strerror(log.err);
}

void report_log_move(const LogFileOpen &log)
{
	warning("%s is not the user's own (%s): logging to %s instead",
			log.refused, log_open_reason(log), moved_to);
}

void clear_log_file()
{
	LogFileOpen log = open_log_file(true);
	if(log.refused) report_log_move(log);
	if(log.fd != -1) close(log.fd);
}

void set_log_filename(const char *fname)
{
	if(!fname) fname = "";
	strncpy(given_fname, fname, sizeof given_fname - 1);
	given_fname[sizeof given_fname - 1] = 0;
}

const char *get_log_filename()
{
	const char *name = asked_name();
	return moved(name) ? moved_to : name;
}
