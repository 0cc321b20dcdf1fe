/*
 * Holds the process-wide sink and threshold, formats console lines, and lets each ofLog statement
 * collect its text and emit it from its destructor. A statement goes to the sink if one is set,
 * else to stdout, or to stderr from error upward.
 */
#include "ofLog.h"

#include <cstdio>
#include <locale>
#include <new>

namespace {

// Function-local statics are built on first use, so logging works even from another static
// object's constructor.
ofLogSink & currentSink() {
	static ofLogSink sink;
	return sink;
}

ofLogLevel & threshold() {
	static ofLogLevel level = OF_LOG_NOTICE;
	return level;
}

const char * levelName(ofLogLevel level) {
	switch (level) {
	case OF_LOG_VERBOSE: return "verbose";
	// Each name is seven characters wide, so messages line up: "[notice ] ", "[ error ] ".
	case OF_LOG_NOTICE: return "notice ";
	case OF_LOG_WARNING: return "warning";
	case OF_LOG_ERROR: return " error ";
	case OF_LOG_FATAL_ERROR: return "fatal  ";
	case OF_LOG_SILENT: break;
	}
	return "";
}

// Each line is flushed at once, so a reader on a pipe sees it live.
void writeToConsole(ofLogLevel level, const std::string & module, const std::string & message) {
	std::FILE * stream = level >= OF_LOG_ERROR ? stderr : stdout;
	const std::string line = ofLogLine(level, module, message) + "\n";
	std::fwrite(line.data(), 1, line.size(), stream);
	std::fflush(stream);
}

} // namespace

void ofSetLogSink(ofLogSink sink) {
	currentSink() = std::move(sink);
}

void ofSetLogLevel(ofLogLevel level) {
	threshold() = level;
}

ofLogLevel ofGetLogLevel() {
	return threshold();
}

std::string ofLogLine(ofLogLevel level, const std::string & module, const std::string & message) {
	std::string line = "[";
	line += levelName(level);
	line += "] ";
	if (!module.empty()) {
		line += module;
		line += ": ";
	}
	line += message;
	return line;
}

ofLog::ofLog(ofLogLevel level, const std::string & module)
	: level(level)
	, module(module) {
	// The classic locale keeps numbers free of grouping separators, whatever the global locale is.
	message.imbue(std::locale::classic());
}

ofLog::~ofLog() {
	// With the threshold at OF_LOG_WARNING, a notice is dropped; at OF_LOG_SILENT, every statement
	// is.
	if (level < threshold() || level == OF_LOG_SILENT) {
		return;
	}
	// A line whose text finds no memory is lost; throwing from here would end the process.
	try {
		if (currentSink()) {
			currentSink()(level, module, message.str());
		} else {
			writeToConsole(level, module, message.str());
		}
	} catch (const std::bad_alloc &) {
	}
}
