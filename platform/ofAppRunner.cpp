/*
 * Starts the platform services once, makes the GLFW window and registers it with the main loop,
 * then runs the app through that loop. The window queries read the loop's current window. Because
 * of this, ofCreateWindow has to be called before ofRunApp: without a window that has a context,
 * the run function ends the process.
 */
#include "ofAppRunner.h"

#include "ofAppGLFWWindow.h"
#include "ofClock.h"
#include "ofFilePath.h"
#include "ofImageDecodeProcess.h"
#include "ofMainLoop.h"
#include "ofTexture.h"

#include <cstdlib>
#include <utility>

namespace {

void initPlatformOnce() {
	// The static flag makes every later window creation skip restarting the clock, the directory
	// record and the decode process.
	static bool done = false;
	if (done) {
		return;
	}
	done = true;
	ofResetElapsedTimeCounter();
	ofRecordDefaultWorkingDirectory();
	ofStartImageDecodeProcess();
}

} // namespace

std::shared_ptr<ofAppBaseWindow> ofCreateWindow(const ofGLWindowSettings & settings) {
	initPlatformOnce();
	auto window = std::make_shared<ofAppGLFWWindow>();
	ofGetMainLoop().addWindow(window);
	// The spare texture belongs to the window's context and goes with it.
	window->onContextClosing = ofTexture::releaseSpare;
	window->setup(ofGLFWWindowSettings(settings));
	return window;
}

int ofRunApp(ofBaseApp * app) {
	// Ownership of the app passes here. The early reset releases it before std::exit, which does
	// not unwind the stack.
	std::shared_ptr<ofBaseApp> owned(app);
	ofMainLoop & loop = ofGetMainLoop();
	ofAppBaseWindow * window = loop.getCurrentWindow();
	if (!window || !window->hasContext()) {
		// Creation has logged why; nothing can be shown, so no hook runs.
		owned.reset();
		loop.addWindow(nullptr);
		ofAppGLFWWindow::terminate();
		std::exit(EXIT_FAILURE);
	}
	const int status = loop.run(std::move(owned));
	ofAppGLFWWindow::terminate();
	return status;
}

void ofExit(int status) {
	ofGetMainLoop().exit(status);
}

int ofGetWidth() {
	ofAppBaseWindow * window = ofGetMainLoop().getCurrentWindow();
	// Gives 0 when no window is current.
	return window ? window->getWidth() : 0;
}

int ofGetHeight() {
	ofAppBaseWindow * window = ofGetMainLoop().getCurrentWindow();
	return window ? window->getHeight() : 0;
}

void ofHideCursor() {
	if (ofAppBaseWindow * window = ofGetMainLoop().getCurrentWindow()) {
		window->hideCursor();
	}
}
