#pragma once
// Waiting for something another process does: look again every few milliseconds until it
// holds or the deadline passes.

#include <chrono>
#include <thread>

// A sanitizer build of the program runs several times slower, and its leak check at exit
// takes seconds on a loaded machine: every wait is stretched there, so that the plain build
// alone holds the program to its times.
#ifdef SCANSHOW_SANITIZE
constexpr int kWaitStretch = 5;
#else
constexpr int kWaitStretch = 1;
#endif

template <class Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout) {
	const auto deadline = std::chrono::steady_clock::now() + timeout * kWaitStretch;
	while (!condition()) {
		if (std::chrono::steady_clock::now() >= deadline) {
			return false;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	return true;
}
