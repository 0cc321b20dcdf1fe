/*
 * LogRecorder installs a log sink that appends each statement to recorded until its destructor
 * clears the sink. lines() formats the entries again with ofLogLine, and LogMute installs a sink
 * that drops everything.
 */
#include "LogRecorder.h"

LogRecorder::LogRecorder() {
	ofSetLogSink([this](ofLogLevel level, const std::string & module, const std::string & message) {
		recorded.push_back({level, module, message});
	});
}

LogRecorder::~LogRecorder() {
	ofSetLogSink(nullptr);
}

std::vector<std::string> LogRecorder::lines(std::optional<ofLogLevel> level) const {
	std::vector<std::string> result;
	for (const Entry & entry : recorded) {
		if (!level || entry.level == *level) {
			result.push_back(ofLogLine(entry.level, entry.module, entry.message));
		}
	}
	return result;
}

LogMute::LogMute() {
	ofSetLogSink([](ofLogLevel, const std::string &, const std::string &) {});
}

LogMute::~LogMute() {
	ofSetLogSink(nullptr);
}
