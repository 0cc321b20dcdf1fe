#pragma once
// The watched-folder display: shows the newest image of the scan folder fitted to the
// screen, fades to each newer one after a delay, and prunes the oldest images.

#include "ofBaseApp.h"
#include "ofFileUtils.h"
#include "ofImage.h"
#include "ofRectangle.h"

#include <string>
#include <vector>

class ofApp : public ofBaseApp {
public:
	~ofApp() override = default;
	void setup() override;
	void update() override;
	void draw() override;
	void keyPressed(int key) override;

	void readSettings();
	std::vector<ofFile> listScanImages();
	void checkForNewImage();
	void deleteOldImages();
	void drawFitted(const ofImage & image, float x, float y, float w, float h);

	// Settings, read once at start.
	std::string scanDirPath;
	float checkIntervalSec = 0;
	int numScanFilesToKeep = 0;
	float fadeDurationSec = 0;
	float transitionDelaySec = 0;

	// Display state.
	float lastCheckTime = 0;
	std::string currentImagePath;
	bool isPending = false;
	float pendingSince = 0;
	std::string pendingImagePath;
	ofImage currentImage;
	ofImage nextImage;
	bool isShowing = false;
	bool isFading = false;
	float currentAlpha = 0;
	float nextAlpha = 0;
};

// The rectangle an iw x ih picture fills inside (x, y, w, h): scaled to fit without
// cropping or distortion and centred, in single precision.
ofRectangle fitRect(float iw, float ih, float x, float y, float w, float h);

// Orders scan entries by base name, byte by byte as unsigned values.
struct byBaseName {
	bool operator()(const ofFile & a, const ofFile & b) const;
};
