#include "ofMainLoop.h"

#include "ofClock.h"
#include "ofLog.h"

#include <cstdlib>
#include <exception>
#include <new>

namespace {

// The last resort for a hook that fails, most likely for want of memory: one line saying what
// follows, and false. Exceptions must not pass through the window library's C frames either.
template <class Hook>
bool runHook(const char * name, Hook hook, const char * consequence = "the rest of it is skipped") {
	try {
		hook();
		return true;
	} catch (const std::bad_alloc &) {
		ofLogError("ofMainLoop") << name << "(): out of memory, " << consequence;
	} catch (const std::exception & error) {
		ofLogError("ofMainLoop") << name << "(): " << error.what() << ", " << consequence;
	}
	return false;
}

} // namespace

void ofMainLoop::addWindow(std::shared_ptr<ofAppBaseWindow> newWindow) {
	window = std::move(newWindow);
}

int ofMainLoop::run(std::shared_ptr<ofBaseApp> newApp) {
	app = std::move(newApp);
	stopRequested = false;
	status = 0;
	attachHooks();
	window->makeContextCurrent();
	if (!runHook("setup", [this] { app->setup(); }, "the program ends")) {
		// An app half set up would run on settings it never read, and a keep count of 0 deletes
		// every image: it ends before any update, and a supervisor can start it again.
		shutdown();
		std::exit(EXIT_FAILURE);
	}

	bool firstIteration = true;
	while (!stopRequested && window) {
		iterate(firstIteration);
		firstIteration = false;
	}
	shutdown();
	return status;
}

void ofMainLoop::exit(int exitStatus) {
	if (window) {
		window->requestClose();
	}
	stopRequested = true;
	status = exitStatus;
}

void ofMainLoop::attachHooks() {
	window->onKeyPressed = [this](int key) {
		if (app) runHook("keyPressed", [&] { app->keyPressed(key); });
		if (escapeQuitsApp && key == OF_KEY_ESC) exit(0);
	};
	window->onKeyReleased = [this](int key) {
		if (app) runHook("keyReleased", [&] { app->keyReleased(key); });
	};
	window->onMouseMoved = [this](int x, int y) {
		if (app) runHook("mouseMoved", [&] { app->mouseMoved(x, y); });
	};
	window->onMousePressed = [this](int x, int y, int button) {
		if (app) runHook("mousePressed", [&] { app->mousePressed(x, y, button); });
	};
	window->onMouseReleased = [this](int x, int y, int button) {
		if (app) runHook("mouseReleased", [&] { app->mouseReleased(x, y, button); });
	};
}

void ofMainLoop::iterate(bool firstIteration) {
	if (window->closeRequested()) {
		// The app goes with its window; its textures are freed while the context lives.
		app.reset();
		window->close();
		window.reset();
		return;
	}
	window->makeContextCurrent();
	runHook("update", [this] { app->update(); });
	if (firstIteration) {
		window->showFullscreen();
	}
	window->startRender();
	runHook("draw", [this] { app->draw(); });
	// A frame that would repeat the picture on screen is neither drawn nor swapped; the pacing
	// and the frame's end mark stay the same.
	const bool drawn = window->finishRender();
	ofWaitForNextFrameTick();
	ofMarkFrameEnd();
	if (drawn) {
		window->swapBuffers();
	}
	window->pollEvents();
}

void ofMainLoop::shutdown() {
	if (app) {
		app->exit();
		app.reset();
	}
	if (window) {
		window->close();
		window.reset();
	}
}

ofMainLoop & ofGetMainLoop() {
	static ofMainLoop loop;
	return loop;
}
