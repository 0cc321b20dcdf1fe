/*
 * Draws the current image, and during a fade the next one over it, each fitted to the window with
 * its own alpha given through the draw colour.
 */
#include "ofApp.h"

#include "ofAppRunner.h"
#include "ofGLRenderer.h"

void ofApp::draw() {
	ofSetBackgroundColor(0, 255);
	const float w = static_cast<float>(ofGetWidth());
	const float h = static_cast<float>(ofGetHeight());

	// The current image goes first so the incoming one blends on top.
	if (isShowing && currentImage.isAllocated()) {
		ofSetColor(255, 255, 255, static_cast<int>(currentAlpha));
		drawFitted(currentImage, 0, 0, w, h);
	}
	if (isFading && nextImage.isAllocated()) {
		ofSetColor(255, 255, 255, static_cast<int>(nextAlpha));
		drawFitted(nextImage, 0, 0, w, h);
	}
	// Opaque white again, so nothing drawn later keeps the fade's alpha.
	ofSetColor(255);
}

void ofApp::drawFitted(const ofImage & image, float x, float y, float w, float h) {
	if (!image.isAllocated()) {
		return;
	}
	const ofRectangle drawn = fitRect(image.getWidth(), image.getHeight(), x, y, w, h);
	image.draw(drawn.x, drawn.y, drawn.width, drawn.height);
}

ofRectangle fitRect(float iw, float ih, float x, float y, float w, float h) {
	const float heightRatio = h / ih;
	const float widthRatio = w / iw;
	// The smaller ratio keeps the whole picture inside: 4000 by 3000 in 1920 by 1080 gives 0.36,
	// so 1440 by 1080 at x 240, y 0.
	const float scale = heightRatio < widthRatio ? heightRatio : widthRatio;
	ofRectangle drawn;
	drawn.width = iw * scale;
	drawn.height = ih * scale;
	// The halving and the sum in double, rounded once: the same result as all in float.
	drawn.x = static_cast<float>(x + (w - drawn.width) * 0.5);
	drawn.y = static_cast<float>(y + (h - drawn.height) * 0.5);
	return drawn;
}
