#include "test_sshd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "child_process.h"

namespace {

const char *const sshd_exe = "/usr/sbin/sshd";  // it must be started by its full path
const char *const keygen_exe = "/usr/bin/ssh-keygen";

std::string read_file(const std::string &path)
{
	std::ifstream in(path);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

// A port nothing listens on now; 0 when none was found.
int free_port()
{
	int fd = socket(AF_INET, SOCK_STREAM, 0);
	if(fd == -1) return 0;
	struct sockaddr_in addr = {};
	addr.sin_family = AF_INET;
	addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t len = sizeof addr;
	int port = 0;
	if(bind(fd, (struct sockaddr *)&addr, sizeof addr) == 0 &&
			getsockname(fd, (struct sockaddr *)&addr, &len) == 0) {
		port = ntohs(addr.sin_port);
	}
	close(fd);
	return port;
}

}  // namespace

TestSshd::TestSshd(const std::string &dir) : dir_(dir)
{
	if(access(sshd_exe, X_OK) != 0 || access(keygen_exe, X_OK) != 0) {
		missing_ = true;
		why_not_ = std::string(sshd_exe) + " or " + keygen_exe + " is not installed (make deps installs "
				"openssh-server)";
		return;
	}
	struct passwd *pw = getpwuid(getuid());
	if(!pw) {
		why_not_ = "the current user has no name";
		return;
	}
	user_ = pw->pw_name;
	// As root, sshd wants its privilege separation folder, which only its
	// service makes.
	if(getuid() == 0) mkdir("/run/sshd", 0755);
	if(make_keys()) {
		// Another program may take the port between the look and the start.
		for(int attempt = 0; attempt < 3 && !running(); attempt++) start();
	}
}

TestSshd::~TestSshd()
{
	if(server_) {
		server_->send_signal(SIGTERM);
		server_->wait_or_kill(30);
	}
}

bool TestSshd::make_keys()
{
	for(const char *key : {"host_key", "user_key"}) {
		std::string out, err;
		if(run_program(keygen_exe, {"-q", "-t", "ed25519", "-N", "", "-C", "test", "-f", dir_ + "/" + key},
				dir_, &out, &err) != 0) {
			why_not_ = std::string("ssh-keygen could not make ") + key + ": " + err;
			return false;
		}
	}
	std::string user_key = read_file(dir_ + "/user_key.pub");
	std::ofstream(dir_ + "/authorized_keys") << user_key;
	chmod((dir_ + "/authorized_keys").c_str(), 0600);
	return true;
}

bool TestSshd::start()
{
	int port = free_port();
	if(!port) {
		why_not_ = "no free port on 127.0.0.1";
		return false;
	}
	std::string config = dir_ + "/sshd_config";
	std::ofstream(config)
			<< "Port " << port << "\n"
			<< "ListenAddress 127.0.0.1\n"
			<< "HostKey " << dir_ << "/host_key\n"
			<< "AuthorizedKeysFile " << dir_ << "/authorized_keys\n"
			<< "AllowUsers " << user_ << "\n"
			<< "PubkeyAuthentication yes\n"
			<< "PasswordAuthentication no\n"
			<< "KbdInteractiveAuthentication no\n"
			<< "PermitRootLogin prohibit-password\n"
			<< "UsePAM no\n"
			// The test's folder is not the user's home: its modes are not
			// the ones sshd insists on there.
			<< "StrictModes no\n"
			<< "PidFile none\n";
	// A sanitized program run over ssh is judged as it is here: the
	// sanitizers' settings (the leak checker's suppressions) reach its
	// sessions, which start from a clean environment.
	for(const char *name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
		const char *value = getenv(name);
		if(value) std::ofstream(config, std::ios::app) << "SetEnv \"" << name << "=" << value << "\"\n";
	}
	std::ofstream(dir_ + "/known_hosts") << "[127.0.0.1]:" << port << " " << read_file(dir_ + "/host_key.pub");
	// -D: stays in the foreground, a child of the test; -e: logs on stderr.
	server_.reset(new ChildProcess(sshd_exe, {"-D", "-e", "-f", config}, dir_));
	std::string listening = "Server listening on 127.0.0.1 port " + std::to_string(port);
	if(!server_->wait_for_stderr(listening)) {
		why_not_ = "sshd did not start: " + server_->stderr_text();
		server_->wait_or_kill(30);
		server_.reset();
		return false;
	}
	port_ = port;
	return true;
}

std::string TestSshd::login() const
{
	return "ssh -F /dev/null -p " + std::to_string(port_) + " -i " + dir_ + "/user_key -o IdentitiesOnly=yes"
			" -o BatchMode=yes -o StrictHostKeyChecking=yes -o UserKnownHostsFile=" + dir_ + "/known_hosts " +
			user_ + "@127.0.0.1";
}
