#include "ofApp.h"

#include "ofClock.h"

#include <new>
#include <string>

void ofApp::update() {
	// The folder check, at the set interval.
	const float now = ofGetElapsedTimef();
	if (now - lastCheckTime >= checkIntervalSec) {
		lastCheckTime = now;
		checkForNewImage();
	}

	// The load of the pending image, once the delay has passed; its path is taken up whether
	// or not it loads, so a broken file is not retried while it stays the newest.
	if (isPending) {
		const float t = ofGetElapsedTimef();
		if (t - pendingSince >= transitionDelaySec) {
			// The path is copied first: once the load has run, the state changes by steps that
			// cannot fail, so an image is never both pending and fading.
			std::string loadedPath = pendingImagePath;
			bool loaded = false;
			try {
				loaded = nextImage.load(loadedPath);
			} catch (const std::bad_alloc &) {
				// A load that runs out of memory has failed like any other: the picture on
				// screen stays, and the file is not tried again.
			}
			if (loaded) {
				isFading = true;
				nextAlpha = 0;
			}
			currentImagePath.swap(loadedPath);
			isPending = false;
		}
	}

	// The fade, out to black and then in, each half of the duration. Nothing here takes
	// memory: the completion's copy shares the new picture.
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
