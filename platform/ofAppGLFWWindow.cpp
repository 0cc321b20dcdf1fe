#include "ofAppGLFWWindow.h"

#include "ofGLRenderer.h"
#include "ofKeys.h"
#include "ofLog.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#ifdef SCANSHOW_SANITIZE
#include "ofLibraryPinning.h"
#endif

namespace {

void logGlfwError(int code, const char * description) {
	ofLogError("ofAppGLFWWindow") << code << ": " << description;
}

bool initGlew() {
	static bool done = false;
	if (done) {
		return true;
	}
	const GLenum result = glewInit();
	if (result != GLEW_OK) {
		ofLogError("ofAppRunner") << "couldn't init GLEW: " << glewGetErrorString(result);
		return false;
	}
	done = true;
	return true;
}

// Printable keys arrive as their character, letters lower case unless shifted; keys
// without a character get a code above every character.
int keyCode(int key, int mods) {
	switch (key) {
	case GLFW_KEY_ESCAPE: return OF_KEY_ESC;
	case GLFW_KEY_ENTER:
	case GLFW_KEY_KP_ENTER: return OF_KEY_RETURN;
	case GLFW_KEY_BACKSPACE: return OF_KEY_BACKSPACE;
	case GLFW_KEY_TAB: return OF_KEY_TAB;
	case GLFW_KEY_DELETE: return OF_KEY_DEL;
	default: break;
	}
	if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z && !(mods & GLFW_MOD_SHIFT)) {
		return key - GLFW_KEY_A + 'a';
	}
	if (key >= GLFW_KEY_SPACE && key <= GLFW_KEY_GRAVE_ACCENT) {
		return key;
	}
	return OF_KEY_MODIFIER + key;
}

struct MonitorArea {
	int x = 0;
	int y = 0;
	int width = 0;
	int height = 0;
};

// Monitor 0 of the list is the primary one; false when there is no monitor or mode.
bool primaryMonitorArea(MonitorArea & area) {
	int count = 0;
	GLFWmonitor ** monitors = glfwGetMonitors(&count);
	const GLFWvidmode * mode = count > 0 ? glfwGetVideoMode(monitors[0]) : nullptr;
	if (!mode) {
		return false;
	}
	glfwGetMonitorPos(monitors[0], &area.x, &area.y);
	area.width = mode->width;
	area.height = mode->height;
	return true;
}

// A second's worth at the 60 frames a second the display runs at.
constexpr int kFramesDrawnAfterShowing = 60;

ofAppGLFWWindow & owner(GLFWwindow * window) {
	return *static_cast<ofAppGLFWWindow *>(glfwGetWindowUserPointer(window));
}

} // namespace

ofAppGLFWWindow::~ofAppGLFWWindow() {
	close();
}

void ofAppGLFWWindow::setup(const ofGLFWWindowSettings & settings) {
	glfwSetErrorCallback(logGlfwError);
	if (!glfwInit()) {
		ofLogError("ofAppGLFWWindow") << "couldn't init GLFW";
		return;
	}

	glfwDefaultWindowHints();
	glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE); // shown in the first frame
	glfwWindowHint(GLFW_SAMPLES, settings.numSamples);
	glfwWindowHint(GLFW_DOUBLEBUFFER, settings.doubleBuffering);
	glfwWindowHint(GLFW_RED_BITS, settings.redBits);
	glfwWindowHint(GLFW_GREEN_BITS, settings.greenBits);
	glfwWindowHint(GLFW_BLUE_BITS, settings.blueBits);
	glfwWindowHint(GLFW_ALPHA_BITS, settings.alphaBits);
	glfwWindowHint(GLFW_DEPTH_BITS, settings.depthBits);
	glfwWindowHint(GLFW_STENCIL_BITS, settings.stencilBits);
	glfwWindowHint(GLFW_STEREO, settings.stereo);
	glfwWindowHint(GLFW_DECORATED, settings.decorated);
	glfwWindowHint(GLFW_RESIZABLE, settings.resizable);
	glfwWindowHint(GLFW_TRANSPARENT_FRAMEBUFFER, settings.transparent);
	glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, settings.glVersionMajor);
	glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, settings.glVersionMinor);
	glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_ANY_PROFILE);

	window = glfwCreateWindow(settings.width, settings.height, settings.title.c_str(), nullptr, nullptr);
	if (!window) {
		ofLogError("ofAppGLFWWindow") << "couldn't create GLFW window";
		return;
	}
	glfwSetWindowUserPointer(window, this);

	windowMode = settings.windowMode;
	glfwGetWindowSize(window, &width, &height);
	if (windowMode != OF_WINDOW) {
		// From now on the window reports the primary monitor's resolution.
		MonitorArea area;
		if (primaryMonitorArea(area)) {
			glfwSetWindowPos(window, area.x, area.y);
			width = area.width;
			height = area.height;
		}
	}

	glfwMakeContextCurrent(window);
	if (!initGlew()) {
		// Without the GL entry points nothing can be drawn: no hook may run on this window.
		close();
		return;
	}
	ofGetGLRenderer().setupDefaults();
	glfwSwapInterval(1);

	glfwSetKeyCallback(window, onKey);
	glfwSetCursorPosCallback(window, onCursorPos);
	glfwSetMouseButtonCallback(window, onMouseButton);
	glfwSetWindowRefreshCallback(window, onRefresh);
	glfwSetFramebufferSizeCallback(window, onFramebufferSize);
}

bool ofAppGLFWWindow::hasContext() const {
	return window != nullptr && glfwGetCurrentContext() == window;
}

void ofAppGLFWWindow::makeContextCurrent() {
	if (window) {
		glfwMakeContextCurrent(window);
	}
}

bool ofAppGLFWWindow::closeRequested() {
	return window && glfwWindowShouldClose(window);
}

void ofAppGLFWWindow::requestClose() {
	if (window) {
		glfwSetWindowShouldClose(window, GLFW_TRUE);
	}
}

void ofAppGLFWWindow::close() {
	if (window) {
		if (glfwGetCurrentContext() == window && onContextClosing) {
			onContextClosing();
		}
		glfwDestroyWindow(window);
		window = nullptr;
	}
}

void ofAppGLFWWindow::showFullscreen() {
	if (!window) {
		return;
	}
	// A window manager may map the window some time after this and a compositor set up its
	// surface later still; swaps made before can be lost, and not every system then asks for a
	// redraw. The first picture must not be lost: the first frames, a second's worth at the
	// display's pace (longer on a machine too slow for it), are all drawn.
	ofGetGLRenderer().redrawFrames(kFramesDrawnAfterShowing);
	if (windowMode == OF_WINDOW) {
		glfwShowWindow(window);
		return;
	}
	// Borderless and top-most over the monitor that holds the window, at that monitor's
	// current resolution: the display mode is never changed.
	glfwSetWindowAttrib(window, GLFW_DECORATED, GLFW_FALSE);
	glfwSetWindowAttrib(window, GLFW_FLOATING, GLFW_TRUE);
	MonitorArea area;
	if (primaryMonitorArea(area)) {
		width = area.width;
		height = area.height;
		glfwSetWindowPos(window, area.x, area.y);
		glfwSetWindowSize(window, width, height);
	}
	glfwShowWindow(window);
}

int ofAppGLFWWindow::getWidth() {
	return width;
}

int ofAppGLFWWindow::getHeight() {
	return height;
}

void ofAppGLFWWindow::hideCursor() {
	if (window) {
		glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
	}
}

void ofAppGLFWWindow::startRender() {
	ofGetGLRenderer().beginFrame(width, height);
}

bool ofAppGLFWWindow::finishRender() {
	return ofGetGLRenderer().endFrame();
}

void ofAppGLFWWindow::swapBuffers() {
	if (window) {
		glfwSwapBuffers(window);
	}
}

void ofAppGLFWWindow::pollEvents() {
	glfwPollEvents();
}

void ofAppGLFWWindow::terminate() {
#ifdef SCANSHOW_SANITIZE
	ofKeepLoadedLibrariesMapped();
#endif
	glfwTerminate();
}

void ofAppGLFWWindow::onKey(GLFWwindow * window, int key, int, int action, int mods) {
	ofAppGLFWWindow & self = owner(window);
	const int code = keyCode(key, mods);
	if (action == GLFW_RELEASE) {
		if (self.onKeyReleased) self.onKeyReleased(code);
	} else if (self.onKeyPressed) {
		self.onKeyPressed(code);
	}
}

void ofAppGLFWWindow::onCursorPos(GLFWwindow * window, double x, double y) {
	ofAppGLFWWindow & self = owner(window);
	if (self.onMouseMoved) self.onMouseMoved(static_cast<int>(x), static_cast<int>(y));
}

void ofAppGLFWWindow::onMouseButton(GLFWwindow * window, int button, int action, int) {
	ofAppGLFWWindow & self = owner(window);
	double x = 0;
	double y = 0;
	glfwGetCursorPos(window, &x, &y);
	const auto & handler = action == GLFW_PRESS ? self.onMousePressed : self.onMouseReleased;
	if (handler) handler(static_cast<int>(x), static_cast<int>(y), button);
}

// The window system has lost what the window shows (exposed after being covered, restored) or
// gave it a new framebuffer: the next frame is drawn even if it repeats the last.
void ofAppGLFWWindow::onRefresh(GLFWwindow *) {
	ofGetGLRenderer().redrawFrames(1);
}

void ofAppGLFWWindow::onFramebufferSize(GLFWwindow *, int, int) {
	ofGetGLRenderer().redrawFrames(1);
}
