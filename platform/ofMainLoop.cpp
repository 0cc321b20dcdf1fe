#include "ofMainLoop.h"

#include "ofClock.h"
#include "ofLog.h"

#include <exception>
#include <new>

namespace {

// An unattended display must outlive a hook that fails, most likely for want of memory: the
// rest of that hook is skipped with one line, and the next frame runs as usual.
template <class Hook>
void runHook(const char * name, Hook hook) {
	try {
		hook();
	} catch (const std::bad_alloc &) {
		ofLogError("ofMainLoop") << name << "(): out of memory, the rest of it is skipped";
	} catch (const std::exception & error) {
		ofLogError("ofMainLoop") << name << "(): " << error.what() << ", the rest of it is skipped";
	}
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
	runHook("setup", [this] { app->setup(); });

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
		if (app) app->keyPressed(key);
		if (escapeQuitsApp && key == OF_KEY_ESC) exit(0);
	};
	window->onKeyReleased = [this](int key) {
		if (app) app->keyReleased(key);
	};
	window->onMouseMoved = [this](int x, int y) {
		if (app) app->mouseMoved(x, y);
	};
	window->onMousePressed = [this](int x, int y, int button) {
		if (app) app->mousePressed(x, y, button);
	};
	window->onMouseReleased = [this](int x, int y, int button) {
		if (app) app->mouseReleased(x, y, button);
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
