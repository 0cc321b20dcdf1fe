#pragma once
// Window creation, the run function, the exit call and the window queries of the app.

#include "ofAppBaseWindow.h"
#include "ofBaseApp.h"
#include "ofWindowSettings.h"

#include <memory>

// First call: starts the elapsed-time clock and records the working directory. Then makes
// the hidden window with its OpenGL context; failures are logged and leave no window.
std::shared_ptr<ofAppBaseWindow> ofCreateWindow(const ofGLWindowSettings & settings);

// Takes ownership of the app and runs it until the exit call or the window's close request.
// Without a window the app is released unrun and the process ends with status 1.
int ofRunApp(ofBaseApp * app);

void ofExit(int status = 0);

int ofGetWidth();
int ofGetHeight();
void ofHideCursor();
