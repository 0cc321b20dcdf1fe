/*
 * Opens a fullscreen 1920 by 1080 window, then runs the app.
 */
#include "ofApp.h"
#include "ofAppRunner.h"

int main() {
	ofGLWindowSettings settings;
	settings.setSize(1920, 1080);
	settings.windowMode = OF_FULLSCREEN;
	ofCreateWindow(settings);

	ofRunApp(new ofApp());
	return 0;
}
