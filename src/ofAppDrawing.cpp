#include "ofApp.h"

#include "ofAppRunner.h"
#include "ofGLRenderer.h"

void ofApp::draw() {
	ofSetBackgroundColor(0, 255);
	const float w = static_cast<float>(ofGetWidth());
	const float h = static_cast<float>(ofGetHeight());

	if (isShowing && currentImage.isAllocated()) {
		ofSetColor(255, 255, 255, static_cast<int>(currentAlpha));
		drawFitted(currentImage, 0, 0, w, h);
	}
	if (isFading && nextImage.isAllocated()) {
		ofSetColor(255, 255, 255, static_cast<int>(nextAlpha));
		drawFitted(nextImage, 0, 0, w, h);
	}
	ofSetColor(255);
}

void ofApp::drawFitted(const ofImage & image, float x, float y, float w, float h) {
	if (!image.isAllocated()) {
		return;
	}
	const float iw = image.getWidth();
	const float ih = image.getHeight();
	const float heightRatio = h / ih;
	const float widthRatio = w / iw;
	const float scale = heightRatio < widthRatio ? heightRatio : widthRatio;
	const float drawnWidth = iw * scale;
	const float drawnHeight = ih * scale;
	const float left = static_cast<float>(x + (w - drawnWidth) * 0.5);
	const float top = static_cast<float>(y + (h - drawnHeight) * 0.5);
	image.draw(left, top, drawnWidth, drawnHeight);
}
