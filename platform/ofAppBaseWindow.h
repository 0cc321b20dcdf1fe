#pragma once
// What the main loop needs of a window; the GLFW window is the real one, tests use a fake.

#include <functional>

class ofAppBaseWindow {
public:
	virtual ~ofAppBaseWindow() = default;

	// False when creation failed and there is no window with a GL context behind this object.
	virtual bool hasContext() const = 0;
	virtual void makeContextCurrent() = 0;

	virtual bool closeRequested() = 0; // the system asked to close (WM close, Alt+F4)
	virtual void requestClose() = 0; // the exit call asks every window to close
	virtual void close() = 0;

	// First frame: show the window borderless and top-most over the primary monitor.
	virtual void showFullscreen() = 0;
	virtual int getWidth() = 0;
	virtual int getHeight() = 0;
	virtual void hideCursor() = 0;

	// Starts a frame: what the draw hook draws after this is recorded.
	virtual void startRender() = 0;
	// Draws the frame, cleared with the background colour, unless it would put exactly the
	// pixels on screen that are there; false when it did not, and there is nothing to swap.
	virtual bool finishRender() = 0;
	virtual void swapBuffers() = 0;
	// Delivers pending input through the handlers below.
	virtual void pollEvents() = 0;

	std::function<void(int key)> onKeyPressed;
	std::function<void(int key)> onKeyReleased;
	std::function<void(int x, int y)> onMouseMoved;
	std::function<void(int x, int y, int button)> onMousePressed;
	std::function<void(int x, int y, int button)> onMouseReleased;
	// Called by close() while the window's GL context is still current, so that what lives in
	// that context can go with it.
	std::function<void()> onContextClosing;
};
