#pragma once
// Waiting for something another process does: look again every few milliseconds until it
// holds or the deadline passes.

#include <chrono>
#include <thread>

template <class Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout) {
	const auto deadline = std::chrono::steady_clock::now() + timeout;
	while (!condition()) {
		if (std::chrono::steady_clock::now() >= deadline) {
			return false;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	return true;
}
