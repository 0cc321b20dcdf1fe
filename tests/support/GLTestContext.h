#pragma once
// A hidden window with a current OpenGL 2.1 context on a private Xvfb, made once per test
// process, for tests that upload textures and read pixels back.

#include "ofGLRenderer.h"

#include <vector>

// Width and height of the test window's drawing area.
constexpr int kGLTestWidth = 1920;
constexpr int kGLTestHeight = 1080;

class ofAppBaseWindow;

// Makes the context on first use; fails the calling test when it cannot.
bool ensureGLContext();

// The window of the context, hidden until a test shows it, as the main loop sees a window.
ofAppBaseWindow & glTestWindow();

// Clears the window's buffer and sets the default screen view for a width x height area.
void beginTestFrame(int width = kGLTestWidth, int height = kGLTestHeight);

// Shows the drawn frame, as the main loop does at the end of each frame.
void swapTestBuffers();

// RGBA of the drawn pixel at (x, y), with y counted from the top as the app draws.
ofColor readPixel(int x, int y);
