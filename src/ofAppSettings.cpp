#include "ofApp.h"

#include "ofLog.h"
#include "ofxJSONElement.h"

#include <cmath>
#include <new>
#include <string>
#include <type_traits>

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

template <class T>
bool isFinite(const T & value) {
	if constexpr (std::is_floating_point_v<T>) {
		return std::isfinite(value);
	} else {
		return true;
	}
}

// The key's value converted by the JSON library; a missing key converts as null. A value
// that does not convert would make the library throw, so it is refused beforehand. So is a
// number too large for the member's type (1e39 is infinite as a float): an infinite fade
// or delay would never end.
template <class T>
T readSetting(const Json::Value & settings, const char * key, Json::ValueType type, const T & fallback) {
	const Json::Value & value = settings[key];
	const bool convertible = value.isConvertibleTo(type);
	if (convertible) {
		const T converted = value.as<T>();
		if (isFinite(converted)) {
			return converted;
		}
	}
	ofLogWarning("ofApp") << "settings.json: \"" << key << "\" " << (convertible ? "is out of range" : "is not ")
						  << (convertible ? "" : expectedKind(type)) << ", its value is ignored and the default is used";
	return fallback;
}

} // namespace

void ofApp::readSettings() {
	ofxJSONElement json;
	bool usable = json.open("settings.json");
	// Member access needs an object; a null root reads as an object without members.
	if (usable && !json.isObject() && !json.isNull()) {
		ofLogError("ofApp") << "settings.json: the root is not an object";
		usable = false;
	}
	const Json::Value & settings = json;
	std::string path;
	if (usable) {
		// The path is the one value whose reading takes memory. Without it the file counts as
		// unreadable: the defaults, never a half-read set such as a keep count of 0.
		try {
			path = readSetting(settings, "scanDirPath", Json::stringValue, defaultScanDirPath);
		} catch (const std::bad_alloc &) {
			usable = false;
		}
	}
	if (!usable) {
		ofLogError("ofApp") << "Failed to load settings.json, using defaults";
		scanDirPath = defaultScanDirPath;
		checkIntervalSec = defaultCheckIntervalSec;
		numScanFilesToKeep = defaultNumScanFilesToKeep;
		fadeDurationSec = defaultFadeDurationSec;
		transitionDelaySec = defaultTransitionDelaySec;
		return;
	}
	scanDirPath.swap(path);
	checkIntervalSec = readSetting(settings, "scanDirCheckDurationSecf", Json::realValue, defaultCheckIntervalSec);
	numScanFilesToKeep = readSetting(settings, "numScanFilesToKeep", Json::intValue, defaultNumScanFilesToKeep);
	if (numScanFilesToKeep < 0) {
		ofLogWarning("ofApp") << "settings.json: \"numScanFilesToKeep\" is " << numScanFilesToKeep
							  << ", a negative count keeps every image and deletes none";
	}
	fadeDurationSec = readSetting(settings, "fadeDurationSec", Json::realValue, defaultFadeDurationSec);
	transitionDelaySec = readSetting(settings, "transitionDelaySec", Json::realValue, defaultTransitionDelaySec);
	ofLogNotice("ofApp") << "Settings loaded - scanDir: " << scanDirPath;
}
