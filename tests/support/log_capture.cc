/*
 * Routes the log to a file named per process and registers a static callback. The callback appends
 * each message it receives to messages_ of the LogCapture passed as user data. The destructor
 * removes the callback and restores the saved verbosity.
 */
#include "log_capture.h"

#include <unistd.h>

#include "common/log.h"

LogCapture::LogCapture()
{
	// Static, so the string is built once and outlives every capture; the pid keeps parallel test
	// processes from sharing one log file.
	static std::string fname = "/tmp/quelmar_test_" + std::to_string(getpid()) + ".log";
	set_log_filename(fname.c_str());
	saved_verbosity_ = get_verbosity();
	set_log_observer(&LogCapture::observe, this);
}

LogCapture::~LogCapture()
{
	set_log_observer(nullptr, nullptr);
	set_verbosity(saved_verbosity_);
}

void LogCapture::observe(const char *message, void *data)
{
	static_cast<LogCapture *>(data)->messages_.push_back(message);
}

bool LogCapture::contains(const std::string &text) const
{
	return count(text) > 0;
}

int LogCapture::count(const std::string &text) const
{
	int n = 0;
	for(const std::string &m : messages_) {
		if(m.find(text) != std::string::npos) ++n;
	}
	return n;
}

std::string LogCapture::joined() const
{
	std::string all;
	for(const std::string &m : messages_) {
		all += m;
		all += '\n';
	}
	return all;
}
