#include "ofApp.h"

#include "ofAppRunner.h"
#include "ofClock.h"
#include "ofGLRenderer.h"
#include "ofLog.h"

void ofApp::setup() {
	ofSetFrameRate(60);
	ofSetBackgroundColor(0, 255);
	ofHideCursor();

	isShowing = false;
	isFading = false;
	isPending = false;
	pendingSince = 0;
	currentAlpha = 255;
	nextAlpha = 0;
	lastCheckTime = 0;

	readSettings();

	std::vector<ofFile> files = listScanImages();
	if (files.empty()) {
		return;
	}
	// The newest image is shown at once, without delay or fade, whether or not it loads.
	currentImagePath = files.back().getAbsolutePath();
	currentImage.load(currentImagePath);
	isShowing = true;
	currentAlpha = 255;
	ofLogNotice("ofApp") << "Startup image: " << currentImagePath;
}

void ofApp::keyPressed(int key) {
	if (key == OF_KEY_ESC) {
		ofExit(0);
	}
}
