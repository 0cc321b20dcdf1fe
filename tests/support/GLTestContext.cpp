#include "GLTestContext.h"

#include "XvfbServer.h"
#include "ofAppGLFWWindow.h"
#include "ofImageDecodeProcess.h"
#include "ofTexture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

int currentHeight = kGLTestHeight;
// Declared in this order so that the window goes before its screen at exit.
std::unique_ptr<XvfbServer> server;
std::unique_ptr<ofAppGLFWWindow> window;

} // namespace

bool ensureGLContext() {
	if (window && window->hasContext()) {
		return true;
	}
	if (!server) {
		server = std::make_unique<XvfbServer>(kGLTestWidth, kGLTestHeight);
		setenv("DISPLAY", server->display().c_str(), 1);
	}
	// As the program does: the decoding helper is forked while this process is small, before the
	// GL driver is loaded.
	ofStartImageDecodeProcess();
	ofGLWindowSettings request;
	request.setSize(kGLTestWidth, kGLTestHeight);
	window = std::make_unique<ofAppGLFWWindow>();
	window->onContextClosing = ofTexture::releaseSpare;
	window->setup(ofGLFWWindowSettings(request));
	EXPECT_TRUE(window->hasContext()) << "no GL context on " << server->display();
	return window->hasContext();
}

ofAppBaseWindow & glTestWindow() {
	return *window;
}

void beginTestFrame(int width, int height) {
	currentHeight = height;
	ofGetGLRenderer().startRender(width, height);
}

ofColor readPixel(int x, int y) {
	unsigned char rgba[4] = {0, 0, 0, 0};
	glReadBuffer(GL_BACK);
	glReadPixels(x, currentHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
	return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

void swapTestBuffers() {
	window->swapBuffers();
}
