#include "ofApp.h"

#include "ofLog.h"
#include "ofxJSONElement.h"

namespace {

// The values used when settings.json cannot be read, and for a key whose value does not
// convert to its member's type.
const std::string defaultScanDirPath;
constexpr float defaultCheckIntervalSec = 1.0f;
constexpr int defaultNumScanFilesToKeep = 5;
constexpr float defaultFadeDurationSec = 2.0f;
constexpr float defaultTransitionDelaySec = 2.0f;

const char * expectedKind(Json::ValueType type) {
	switch (type) {
	case Json::stringValue: return "text";
	case Json::intValue: return "a whole number from -2147483648 to 2147483647";
	default: return "a number";
	}
}

// The key's value converted by the JSON library; a missing key converts as null. A value
// that does not convert would make the library throw, so it is refused beforehand.
template <class T>
T readSetting(const Json::Value & settings, const char * key, Json::ValueType type, const T & fallback) {
	const Json::Value & value = settings[key];
	if (!value.isConvertibleTo(type)) {
		ofLogWarning("ofApp") << "settings.json: \"" << key << "\" is not " << expectedKind(type)
							  << ", its value is ignored and the default is used";
		return fallback;
	}
	return value.as<T>();
}

} // namespace

void ofApp::readSettings() {
	ofxJSONElement json;
	// Member access needs an object; a null root reads as an object without members.
	if (json.open("settings.json") && (json.isObject() || json.isNull())) {
		const Json::Value & settings = json;
		scanDirPath = readSetting(settings, "scanDirPath", Json::stringValue, defaultScanDirPath);
		checkIntervalSec = readSetting(settings, "scanDirCheckDurationSecf", Json::realValue, defaultCheckIntervalSec);
		numScanFilesToKeep = readSetting(settings, "numScanFilesToKeep", Json::intValue, defaultNumScanFilesToKeep);
		if (numScanFilesToKeep < 0) {
			ofLogWarning("ofApp") << "settings.json: \"numScanFilesToKeep\" is " << numScanFilesToKeep
								  << ", a negative count keeps every image and deletes none";
		}
		fadeDurationSec = readSetting(settings, "fadeDurationSec", Json::realValue, defaultFadeDurationSec);
		transitionDelaySec = readSetting(settings, "transitionDelaySec", Json::realValue, defaultTransitionDelaySec);
		ofLogNotice("ofApp") << "Settings loaded - scanDir: " << scanDirPath;
		return;
	}
	ofLogError("ofApp") << "Failed to load settings.json, using defaults";
	scanDirPath = defaultScanDirPath;
	checkIntervalSec = defaultCheckIntervalSec;
	numScanFilesToKeep = defaultNumScanFilesToKeep;
	fadeDurationSec = defaultFadeDurationSec;
	transitionDelaySec = defaultTransitionDelaySec;
}
