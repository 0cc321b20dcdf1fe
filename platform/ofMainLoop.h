#pragma once
// The main loop: calls the application's hooks frame by frame until the exit call or the
// window's close request.

#include "ofAppBaseWindow.h"
#include "ofBaseApp.h"

#include <memory>

class ofMainLoop {
public:
	void addWindow(std::shared_ptr<ofAppBaseWindow> window);
	ofAppBaseWindow * getCurrentWindow() const { return window.get(); }

	// Takes ownership of the app, calls its start-up hook at once, runs the loop, shuts
	// down (the app is destroyed before this returns) and gives the exit call's status.
	// A start-up hook that throws ends the process with EXIT_FAILURE after shutting down.
	int run(std::shared_ptr<ofBaseApp> app);

	// Asks the window to close and ends the loop after the current iteration.
	void exit(int status);

	// Escape ends the loop after the app's own key hook has seen it.
	bool escapeQuitsApp = true;

private:
	void attachHooks();
	void iterate(bool firstIteration);
	void shutdown();

	std::shared_ptr<ofAppBaseWindow> window;
	std::shared_ptr<ofBaseApp> app;
	bool stopRequested = false;
	int status = 0;
};

ofMainLoop & ofGetMainLoop();
