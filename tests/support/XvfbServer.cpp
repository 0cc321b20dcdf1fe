/*
 * Runs Xvfb as a forked child that reports its display number through a pipe, and the destructor
 * terminates and reaps that child.
 */
#include "XvfbServer.h"

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

XvfbServer::XvfbServer(int width, int height, bool withGLX) {
	int fds[2];
	if (pipe(fds) != 0) {
		// Without a pipe no child is started: pid stays -1 and the display name stays empty.
		return;
	}
	pid = fork();
	if (pid == 0) {
		close(fds[0]);
		const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
		const std::string fd = std::to_string(fds[1]);
		// Xvfb picks a free display and writes its number to the pipe once it accepts clients.
		execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
			"-nolisten", "tcp", "-noreset", withGLX ? "+extension" : "-extension", "GLX", static_cast<char *>(nullptr));
		_exit(127);
	}
	close(fds[1]);
	std::string number;
	char c;
	// Blocks until Xvfb writes its number and a newline, or until every write end closes, as when
	// exec fails and the child exits with 127, which leaves the name empty.
	while (read(fds[0], &c, 1) == 1 && c != '\n') {
		number += c;
	}
	close(fds[0]);
	if (!number.empty()) {
		displayName = ":" + number;
	}
}

XvfbServer::~XvfbServer() {
	if (pid > 0) {
		kill(pid, SIGTERM);
		waitpid(pid, nullptr, 0);
	}
}
