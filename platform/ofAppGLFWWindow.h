#pragma once
// The one real window: GLFW with an OpenGL 2.1 context. The only file that includes GLFW.

#include "ofAppBaseWindow.h"
#include "ofWindowSettings.h"

struct GLFWwindow;

// The window library's own settings, with the defaults the program relies on.
struct ofGLFWWindowSettings : public ofGLWindowSettings {
	explicit ofGLFWWindowSettings(const ofGLWindowSettings & settings)
		: ofGLWindowSettings(settings) {}

	int numSamples = 4;
	bool doubleBuffering = true;
	int redBits = 8;
	int greenBits = 8;
	int blueBits = 8;
	int alphaBits = 8;
	int depthBits = 24;
	int stencilBits = 0;
	bool stereo = false;
	bool visible = true;
	bool iconified = false;
	bool decorated = true;
	bool resizable = true;
	bool transparent = false;
	int monitor = 0;
	bool multiMonitorFullScreen = false;
};

class ofAppGLFWWindow : public ofAppBaseWindow {
public:
	ofAppGLFWWindow() = default;
	~ofAppGLFWWindow() override;
	ofAppGLFWWindow(const ofAppGLFWWindow &) = delete;
	ofAppGLFWWindow & operator=(const ofAppGLFWWindow &) = delete;

	// Makes the hidden window, its context, the renderer state, vertical sync and input
	// handlers. On failure logs the reason and leaves the object without a window.
	void setup(const ofGLFWWindowSettings & settings);

	bool hasContext() const override;
	void makeContextCurrent() override;
	bool closeRequested() override;
	void requestClose() override;
	void close() override;
	void showFullscreen() override;
	int getWidth() override;
	int getHeight() override;
	void hideCursor() override;
	void startRender() override;
	bool finishRender() override;
	void swapBuffers() override;
	void pollEvents() override;

	// Ends the window library's services; called once at shutdown.
	static void terminate();

private:
	static void onKey(GLFWwindow * window, int key, int scancode, int action, int mods);
	static void onCursorPos(GLFWwindow * window, double x, double y);
	static void onMouseButton(GLFWwindow * window, int button, int action, int mods);
	static void onRefresh(GLFWwindow * window);
	static void onFramebufferSize(GLFWwindow * window, int width, int height);

	GLFWwindow * window = nullptr;
	int windowMode = OF_WINDOW;
	int width = 0;
	int height = 0;
};
