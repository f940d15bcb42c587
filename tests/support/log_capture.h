// Captures log messages for the lifetime of the object, and sends the log
// file to a private place so tests never touch "/tmp/quelmar.log".
#ifndef TEST_SUPPORT_LOG_CAPTURE_H_
#define TEST_SUPPORT_LOG_CAPTURE_H_

#include <string>
#include <vector>

class LogCapture {
public:
	LogCapture();
	~LogCapture();

	const std::vector<std::string> &messages() const { return messages_; }
	// True when some captured message contains the text.
	bool contains(const std::string &text) const;
	// Number of captured messages containing the text.
	int count(const std::string &text) const;
	void clear() { messages_.clear(); }
	std::string joined() const;

private:
	static void observe(const char *message, void *data);
	std::vector<std::string> messages_;
	int saved_verbosity_;
};

#endif  // TEST_SUPPORT_LOG_CAPTURE_H_
