// Where the log file is and how it is opened. The default name sits in a
// folder that every user may write to, so another user may have put a
// symbolic link or a file of their own there first. The log never follows a
// link at its name and never writes to a file that is not the user's own
// plain file with a single name; when its name is taken that way it moves
// to a name of the user's own beside it ("quelmar.log" becomes
// "quelmar-UID.log"), and failing that to "quelmar.log" in
// $XDG_RUNTIME_DIR, for the rest of the run.
//
// The name is, first to last: the one given to set_log_filename, the
// environment variable QUELMAR_LOG, "/tmp/quelmar.log".
#ifndef COMMON_LOG_FILE_H_
#define COMMON_LOG_FILE_H_

// What opening the log found.
struct LogFileOpen {
	int fd;               // open for appending, or -1
	const char *refused;  // the name passed over for one of the user's own, or null
	const char *reason;   // why that name, or every name, was refused; null: see err
	int err;              // the errno of a failed open when reason is null
};

// Opens the log for appending, creating it (mode 0644: it holds nothing
// private) when absent; with empty_it, the file is emptied once it is
// known to be the user's own. Only system calls and plain string work, so
// a signal handler may use it.
LogFileOpen open_log_file(bool empty_it);

// Why the open went as it did, as text.
const char *log_open_reason(const LogFileOpen &log);
// Warns that the log moved to a name of the user's own.
void report_log_move(const LogFileOpen &log);

// Empties the log, or creates it empty: a new run's log starts here. A
// link or another user's file at the name is left as it is.
void clear_log_file();

#endif  // COMMON_LOG_FILE_H_
