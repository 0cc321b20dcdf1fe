#pragma once
// Records every log statement of its lifetime instead of writing it to the console.

#include "ofLog.h"

#include <optional>
#include <string>
#include <vector>

class LogRecorder {
public:
	struct Entry {
		ofLogLevel level;
		std::string module;
		std::string message;
	};

	LogRecorder();
	~LogRecorder();
	LogRecorder(const LogRecorder &) = delete;
	LogRecorder & operator=(const LogRecorder &) = delete;

	const std::vector<Entry> & entries() const { return recorded; }
	// The lines as the console writes them, without their line breaks; only those of one
	// level when it is given.
	std::vector<std::string> lines(std::optional<ofLogLevel> level = std::nullopt) const;
	void clear() { recorded.clear(); }

private:
	std::vector<Entry> recorded;
};

// Silences the log for a scope (benchmarks, noisy set-up).
class LogMute {
public:
	LogMute();
	~LogMute();
	LogMute(const LogMute &) = delete;
	LogMute & operator=(const LogMute &) = delete;
};
