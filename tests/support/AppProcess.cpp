/*
 * Starts the program in a forked child with a chosen environment and working directory, stdin on
 * /dev/null and stdout and stderr on two separate pipes. One reader thread per pipe appends what
 * arrives to that stream's text under the shared mutex and notifies the condition variable, which
 * text, lines and waitForText read or wait on. The exit status is collected by reap, called
 * through running, waitForExit and kill, and kept in status so the child is waited for once. The
 * destructor kills a child still running, then joins the readers and closes the read ends.
 */
#include "AppProcess.h"

#include "Polling.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char ** environ;

namespace {

// Copies the test process's environment without any DISPLAY entry, then adds one only for a
// non-empty name; ":4093" gives "DISPLAY=:4093".
std::vector<std::string> environmentWithDisplay(const std::string & displayName) {
	std::vector<std::string> variables;
	for (char ** entry = environ; *entry; ++entry) {
		if (std::strncmp(*entry, "DISPLAY=", 8) != 0) {
			variables.emplace_back(*entry);
		}
	}
	if (!displayName.empty()) {
		variables.push_back("DISPLAY=" + displayName);
	}
	return variables;
}

} // namespace

AppProcess::AppProcess(const std::filesystem::path & program, const std::filesystem::path & workingDirectory,
	const std::string & displayName, std::optional<rlim_t> addressSpaceCap) {
	// Everything the child needs is made before fork: after it only async-signal-safe calls.
	const std::string programPath = program.string();
	const std::string directory = workingDirectory.string();
	// The strings must live until execve, because envp points into their buffers.
	std::vector<std::string> variables = environmentWithDisplay(displayName);
	std::vector<char *> envp;
	for (std::string & variable : variables) {
		envp.push_back(variable.data());
	}
	envp.push_back(nullptr);
	// The full program path serves as both execve's path and the child's argv[0].
	char * argv[] = {const_cast<char *>(programPath.c_str()), nullptr};

	int outPipe[2];
	int errPipe[2];
	// Close-on-exec keeps the raw pipe ends out of the program; the dup2 copies on 1 and 2 lose
	// the flag and stay open. On failure child stays -1, so running reports false and waitForExit
	// returns no status.
	if (pipe2(outPipe, O_CLOEXEC) != 0) {
		return;
	}
	if (pipe2(errPipe, O_CLOEXEC) != 0) {
		close(outPipe[0]);
		close(outPipe[1]);
		return;
	}
	child = fork();
	if (child == 0) {
		// Status 126 means setting up the child failed before exec, 127 that execve itself failed;
		// the tests see both as ordinary exit statuses.
		const int devNull = open("/dev/null", O_RDONLY);
		if (chdir(directory.c_str()) != 0 || devNull < 0 || dup2(devNull, STDIN_FILENO) < 0
			|| dup2(outPipe[1], STDOUT_FILENO) < 0 || dup2(errPipe[1], STDERR_FILENO) < 0) {
			_exit(126);
		}
		if (addressSpaceCap) {
			// Soft and hard limits are equal, so the program cannot raise its own cap.
			const rlimit cap{*addressSpaceCap, *addressSpaceCap};
			if (setrlimit(RLIMIT_AS, &cap) != 0) {
				_exit(126);
			}
		}
		execve(argv[0], argv, envp.data());
		_exit(127);
	}
	// The parent must drop its write ends, or the readers would never reach end of file.
	close(outPipe[1]);
	close(errPipe[1]);
	out.fd = outPipe[0];
	err.fd = errPipe[0];
	// Fork failed: the read ends are kept for the destructor to close, and both streams count as
	// ended so waitForText returns at once.
	if (child < 0) {
		out.ended = err.ended = true;
		return;
	}
	// Both threads capture this, which is why copying is deleted.
	out.reader = std::thread([this] { collect(out); });
	err.reader = std::thread([this] { collect(err); });
}

// Killing comes first because a live child holds the pipes open and joining the readers would
// block.
AppProcess::~AppProcess() {
	kill();
	for (Stream * stream : {&out, &err}) {
		if (stream->reader.joinable()) stream->reader.join();
		if (stream->fd >= 0) close(stream->fd);
	}
}

// Reads until end of file or an error other than an interrupted call, which is retried.
void AppProcess::collect(Stream & stream) {
	char buffer[4096];
	for (;;) {
		const ssize_t count = read(stream.fd, buffer, sizeof buffer);
		if (count < 0 && errno == EINTR) {
			continue;
		}
		if (count <= 0) {
			break;
		}
		std::lock_guard<std::mutex> lock(mutex);
		stream.text.append(buffer, static_cast<std::size_t>(count));
		changed.notify_all();
	}
	// Ended is set after the last append, so a waiter woken by it sees the complete text.
	std::lock_guard<std::mutex> lock(mutex);
	stream.ended = true;
	changed.notify_all();
}

std::string AppProcess::text(Output which) const {
	std::lock_guard<std::mutex> lock(mutex);
	return stream(which).text;
}

// Splits on newlines; a last line without one is kept, and no empty entry follows a final newline.
std::vector<std::string> AppProcess::lines(Output which) const {
	std::istringstream in(text(which));
	std::vector<std::string> result;
	for (std::string line; std::getline(in, line);) {
		result.push_back(line);
	}
	return result;
}

bool AppProcess::waitForText(Output which, const std::string & expected, std::chrono::milliseconds timeout) const {
	std::unique_lock<std::mutex> lock(mutex);
	const Stream & watched = stream(which);
	// The timeout is stretched by the factor from Polling.h; the wait ends early once the text
	// appears or the stream has ended.
	changed.wait_for(lock, timeout * kWaitStretch, [&] { return watched.text.find(expected) != std::string::npos || watched.ended; });
	// Checked again after the wait, so a stream that ended without the text gives false.
	return watched.text.find(expected) != std::string::npos;
}

// True once the end is known: already reaped, never started, or reaped now. With WNOHANG waitpid
// returns 0 while the child runs, giving false. A child killed by SIGKILL (9) gets status 137.
bool AppProcess::reap(int options) {
	if (status || child <= 0) {
		return true;
	}
	int raw = 0;
	if (waitpid(child, &raw, options) != child) {
		return false;
	}
	status = WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : WEXITSTATUS(raw);
	return true;
}

bool AppProcess::running() {
	return !reap(WNOHANG);
}

std::optional<int> AppProcess::waitForExit(std::chrono::milliseconds timeout) {
	// Polls with WNOHANG rather than blocking in waitpid, so the timeout holds.
	waitUntil([this] { return reap(WNOHANG); }, timeout);
	return status;
}

// The blocking reap after SIGKILL leaves no zombie and sets the status.
void AppProcess::kill() {
	if (running()) {
		::kill(child, SIGKILL);
		reap(0);
	}
}
