#pragma once
// The program started as a user would start it, from its own folder with stdin on /dev/null,
// on a given X display or with none; its stdout and stderr are collected separately while it
// runs, and it is killed if still running when the object goes. Timeouts are stretched in a
// sanitizer build, as every wait of Polling.h is.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <thread>
#include <vector>

enum class Output {
	Stdout,
	Stderr
};

class AppProcess {
public:
	// An empty display name starts the program without DISPLAY in its environment. With an
	// address-space cap the program runs under it from its first instruction.
	AppProcess(const std::filesystem::path & program, const std::filesystem::path & workingDirectory,
		const std::string & displayName, std::optional<rlim_t> addressSpaceCap = std::nullopt);
	~AppProcess();
	AppProcess(const AppProcess &) = delete;
	AppProcess & operator=(const AppProcess &) = delete;

	pid_t pid() const { return child; }

	// What the program has written so far.
	std::string text(Output stream) const;
	std::vector<std::string> lines(Output stream) const;
	// True once the text holds `expected`; false after the timeout or when the stream ended without it.
	bool waitForText(Output stream, const std::string & expected, std::chrono::milliseconds timeout) const;

	bool running();
	// The exit status, 128 + the signal number for a process killed by a signal, or nothing
	// when it is still running after the timeout.
	std::optional<int> waitForExit(std::chrono::milliseconds timeout);
	void kill();

private:
	struct Stream {
		int fd = -1;
		std::string text;
		bool ended = false;
		std::thread reader;
	};

	void collect(Stream & stream);
	const Stream & stream(Output which) const { return which == Output::Stdout ? out : err; }
	bool reap(int options);

	pid_t child = -1;
	std::optional<int> status;
	Stream out;
	Stream err;
	mutable std::mutex mutex;
	mutable std::condition_variable changed;
};
