#pragma once
// The application base: hooks that the main loop calls, each doing nothing unless overridden.

#include "ofKeys.h"

class ofBaseApp {
public:
	virtual ~ofBaseApp() = default;

	virtual void setup() {}
	virtual void update() {}
	virtual void draw() {}
	virtual void exit() {}

	virtual void keyPressed(int key) { (void)key; }
	virtual void keyReleased(int key) { (void)key; }
	virtual void mouseMoved(int x, int y) { (void)x, (void)y; }
	virtual void mousePressed(int x, int y, int button) { (void)x, (void)y, (void)button; }
	virtual void mouseReleased(int x, int y, int button) { (void)x, (void)y, (void)button; }
	virtual void windowResized(int w, int h) { (void)w, (void)h; }
};
