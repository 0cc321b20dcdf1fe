#include "ofApp.h"

#include "ofClock.h"

void ofApp::update() {
	// A: the periodic look at the folder.
	const float now = ofGetElapsedTimef();
	if (now - lastCheckTime >= checkIntervalSec) {
		lastCheckTime = now;
		checkForNewImage();
	}

	// B: the pending image is loaded once the delay has passed; its path is taken up
	// whether or not it loads, so a broken file is not retried while it stays the newest.
	if (isPending) {
		const float t = ofGetElapsedTimef();
		if (t - pendingSince >= transitionDelaySec) {
			if (nextImage.load(pendingImagePath)) {
				isFading = true;
				nextAlpha = 0;
			}
			currentImagePath = pendingImagePath;
			isPending = false;
		}
	}

	// C: the fade, out to black and then in, each half of the duration.
	if (isFading) {
		const float half = fadeDurationSec > 0 ? fadeDurationSec * 0.5f : 0.001f;
		const float rate = 255.0f / half;
		const float step = static_cast<float>(static_cast<double>(rate) * ofGetLastFrameTime());
		if (currentAlpha > 0) {
			currentAlpha -= step;
			if (currentAlpha < 0) currentAlpha = 0;
		} else {
			nextAlpha += step;
			if (nextAlpha > 255) nextAlpha = 255;
		}
		if (currentAlpha <= 0 && nextAlpha >= 255) {
			currentImage = nextImage;
			currentAlpha = 255;
			nextAlpha = 0;
			isFading = false;
			isShowing = true;
		}
	}
}
