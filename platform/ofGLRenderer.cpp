#include "ofGLRenderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace {

int clampChannel(int value) {
	return std::clamp(value, 0, 255);
}

} // namespace

void ofGLRenderer::setupDefaults() {
	glEnable(GL_BLEND);
	glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	glDisable(GL_DEPTH_TEST);
	glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void ofGLRenderer::startRender(int width, int height) {
	glViewport(0, 0, width, height);
	glClearColor(background.r / 255.f, background.g / 255.f, background.b / 255.f, background.a / 255.f);
	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

	// A 60 degree perspective whose depth-0 plane fills the window exactly.
	const double w = width;
	const double h = std::max(height, 1);
	const double halfFov = 30.0 * M_PI / 180.0;
	const double distance = (h / 2.0) / std::tan(halfFov);
	const double nearPlane = distance / 10.0;
	const double farPlane = distance * 10.0;
	const double top = nearPlane * std::tan(halfFov);
	const double right = top * (w / h);
	glMatrixMode(GL_PROJECTION);
	glLoadIdentity();
	glFrustum(-right, right, -top, top, nearPlane, farPlane);

	// Eye over the window's centre; y flipped so that (0, 0) is the top-left corner.
	glMatrixMode(GL_MODELVIEW);
	glLoadIdentity();
	glTranslated(-w / 2.0, h / 2.0, -distance);
	glScaled(1.0, -1.0, 1.0);
}

void ofGLRenderer::drawTexture(unsigned int textureId, float x, float y, float w, float h, float vTop, float vBottom) const {
	// Under the alpha blending set up above, a quad drawn at alpha 0 leaves every pixel as it
	// was: it is not drawn, which spares a software GL a full-screen fill.
	if (drawColor.a == 0) {
		return;
	}
	glEnable(GL_TEXTURE_2D);
	glBindTexture(GL_TEXTURE_2D, textureId);
	glColor4ub(static_cast<GLubyte>(drawColor.r), static_cast<GLubyte>(drawColor.g),
		static_cast<GLubyte>(drawColor.b), static_cast<GLubyte>(drawColor.a));
	glBegin(GL_QUADS);
	glTexCoord2f(0.f, vTop);
	glVertex2f(x, y);
	glTexCoord2f(1.f, vTop);
	glVertex2f(x + w, y);
	glTexCoord2f(1.f, vBottom);
	glVertex2f(x + w, y + h);
	glTexCoord2f(0.f, vBottom);
	glVertex2f(x, y + h);
	glEnd();
	glBindTexture(GL_TEXTURE_2D, 0);
	glDisable(GL_TEXTURE_2D);
}

ofGLRenderer & ofGetGLRenderer() {
	static ofGLRenderer renderer;
	return renderer;
}

void ofSetBackgroundColor(int brightness, int alpha) {
	const int level = clampChannel(brightness);
	ofGetGLRenderer().setBackgroundColor({level, level, level, clampChannel(alpha)});
}

void ofSetColor(int r, int g, int b, int a) {
	ofGetGLRenderer().setColor({clampChannel(r), clampChannel(g), clampChannel(b), clampChannel(a)});
}

void ofSetColor(int gray) {
	ofSetColor(gray, gray, gray, 255);
}
