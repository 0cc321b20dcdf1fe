#include "ofApp.h"

#include "ofClock.h"
#include "ofLog.h"

void ofApp::checkForNewImage() {
	const std::vector<ofFile> files = listScanImages();
	if (files.empty()) {
		return;
	}
	const std::string newestFile = files.back().getAbsolutePath();
	if (newestFile != currentImagePath && !isFading && !isPending) {
		pendingImagePath = newestFile;
		isPending = true;
		pendingSince = ofGetElapsedTimef();
		ofLogNotice("ofApp") << "New image detected, waiting " << transitionDelaySec << "s: " << newestFile;
	}
	deleteOldImages();
}

void ofApp::deleteOldImages() {
	// A negative keep count means "keep every image": deleting all on a typo would lose data.
	if (numScanFilesToKeep < 0) {
		return;
	}
	// Running out of memory ends the check where it stands: the listing is whole before the
	// first deletion, and nothing is deleted after the failure.
	const std::vector<ofFile> files = listScanImages();
	const int count = static_cast<int>(files.size()) - numScanFilesToKeep;
	for (int i = 0; i < count; ++i) {
		const std::string path = files[i].getAbsolutePath();
		ofFile f(path, ofFile::ReadOnly, true);
		if (f.remove(false)) {
			ofLogNotice("ofApp") << "Deleted old file: " << path;
		}
	}
}
