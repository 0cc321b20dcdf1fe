#include "ofApp.h"

// Placeholder until the settings file is read.
void ofApp::readSettings() {
	scanDirPath = "";
	checkIntervalSec = 1.0f;
	numScanFilesToKeep = 5;
	fadeDurationSec = 2.0f;
	transitionDelaySec = 2.0f;
}
