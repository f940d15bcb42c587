// An sshd of a test's own: listening on 127.0.0.1 at a free port, with a
// host key and a user key made for the test in a folder of its own, its
// own sshd_config (keys only, no password) and a known_hosts that holds
// its host key, so a client logs in as the current user without asking
// anything. Stopped when the object goes.
#ifndef TEST_SUPPORT_TEST_SSHD_H_
#define TEST_SUPPORT_TEST_SSHD_H_

#include <memory>
#include <string>

class ChildProcess;

class TestSshd {
public:
	// dir: an empty folder for the keys and the configuration.
	explicit TestSshd(const std::string &dir);
	~TestSshd();

	// Whether sshd listens; otherwise why_not says why (sshd not
	// installed, a key not made, the server not started).
	bool running() const { return port_ != 0; }
	// True when sshd or ssh-keygen is not installed: a test skips then.
	bool missing() const { return missing_; }
	const std::string &why_not() const { return why_not_; }

	int port() const { return port_; }
	// "ssh -F /dev/null -p PORT -i KEY -o ... USER@127.0.0.1": a login to
	// it, as one word list for a shell or GNU parallel's --sshlogin.
	std::string login() const;

private:
	bool make_keys();
	bool start();

	std::string dir_, user_;
	std::unique_ptr<ChildProcess> server_;
	int port_ = 0;
	bool missing_ = false;
	std::string why_not_;
};

#endif  // TEST_SUPPORT_TEST_SSHD_H_
