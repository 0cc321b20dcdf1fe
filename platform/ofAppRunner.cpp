#include "ofAppRunner.h"

#include "ofAppGLFWWindow.h"
#include "ofClock.h"
#include "ofFileUtils.h"
#include "ofMainLoop.h"

#include <cstdlib>
#include <malloc.h>

namespace {

// Each picture takes tens of megabytes of pixels and texture. Served by fresh mappings, as the
// allocator does by default for large blocks, every page is faulted in anew on each load and
// handed back on each free, which costs as much as the decode itself on some machines. From the
// heap, the next picture reuses the pages of the last. Freed space at the heap's top beyond
// 256 MiB, more than a 24-megapixel picture and its texture take, still goes back to the system.
void keepLargeBuffersInTheHeap() {
	mallopt(M_MMAP_MAX, 0);
	mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

void initPlatformOnce() {
	static bool done = false;
	if (done) {
		return;
	}
	done = true;
	keepLargeBuffersInTheHeap();
	ofResetElapsedTimeCounter();
	ofRecordDefaultWorkingDirectory();
}

} // namespace

std::shared_ptr<ofAppBaseWindow> ofCreateWindow(const ofGLWindowSettings & settings) {
	initPlatformOnce();
	auto window = std::make_shared<ofAppGLFWWindow>();
	ofGetMainLoop().addWindow(window);
	window->setup(ofGLFWWindowSettings(settings));
	return window;
}

int ofRunApp(ofBaseApp * app) {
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
