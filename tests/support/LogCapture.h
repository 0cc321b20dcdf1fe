#pragma once
// Records every log statement while alive, as console lines, instead of printing them.

#include "ofLog.h"

#include <string>
#include <vector>

class LogCapture {
public:
	LogCapture() {
		ofSetLogSink([this](ofLogLevel level, const std::string & module, const std::string & message) {
			lines.push_back(ofLogLine(level, module, message));
		});
	}
	~LogCapture() { ofSetLogSink(nullptr); }
	LogCapture(const LogCapture &) = delete;
	LogCapture & operator=(const LogCapture &) = delete;

	std::vector<std::string> lines;
};
