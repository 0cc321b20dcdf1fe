#pragma once
// Log statements: one console line per statement, "[level  ] module: message".

#include <functional>
#include <sstream>
#include <string>

enum ofLogLevel {
	OF_LOG_VERBOSE,
	OF_LOG_NOTICE,
	OF_LOG_WARNING,
	OF_LOG_ERROR,
	OF_LOG_FATAL_ERROR,
	OF_LOG_SILENT
};

// Receives every statement at or above the threshold. The default writes to the console.
using ofLogSink = std::function<void(ofLogLevel level, const std::string & module, const std::string & message)>;

// Replaces the console channel (tests record what was logged); an empty sink restores the console.
void ofSetLogSink(ofLogSink sink);
void ofSetLogLevel(ofLogLevel level);
ofLogLevel ofGetLogLevel();

// The console line without its final line break.
std::string ofLogLine(ofLogLevel level, const std::string & module, const std::string & message);

// Collects the message with << and hands it to the channel when the statement ends.
class ofLog {
public:
	ofLog(ofLogLevel level, const std::string & module);
	~ofLog();
	ofLog(const ofLog &) = delete;
	ofLog & operator=(const ofLog &) = delete;

	template <class T>
	ofLog & operator<<(const T & value) {
		message << value;
		return *this;
	}

private:
	ofLogLevel level;
	std::string module;
	std::ostringstream message;
};

class ofLogNotice : public ofLog {
public:
	explicit ofLogNotice(const std::string & module = "") : ofLog(OF_LOG_NOTICE, module) {}
};

class ofLogWarning : public ofLog {
public:
	explicit ofLogWarning(const std::string & module = "") : ofLog(OF_LOG_WARNING, module) {}
};

class ofLogError : public ofLog {
public:
	explicit ofLogError(const std::string & module = "") : ofLog(OF_LOG_ERROR, module) {}
};
