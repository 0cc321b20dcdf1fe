#include "ofGLRenderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <utility>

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
	redrawFrames(1);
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

void ofGLRenderer::beginFrame(int width, int height) {
	recording = true;
	frame.width = width;
	frame.height = height;
	frame.background = background;
	frame.draws.clear();
}

bool ofGLRenderer::endFrame() {
	recording = false;
	const bool repeats = skipRepeatedFrames && framesToDraw == 0 && frame == shown;
	if (!repeats) {
		// Always the whole frame: the back buffer is undefined after a swap, and a frame left
		// out was not drawn into it.
		startRender(frame.width, frame.height);
		for (const ofTextureDraw & draw : frame.draws) {
			drawNow(draw);
		}
		std::swap(shown, frame);
		framesToDraw = std::max(framesToDraw - 1, 0);
	}
	// Drawn, the textures may change again: a load between frames refills them.
	heldTextures.clear();
	return !repeats;
}

void ofGLRenderer::redrawFrames(int count) {
	framesToDraw = std::max(framesToDraw, count);
}

void ofGLRenderer::drawTexture(ofTextureDraw draw, std::shared_ptr<const void> owner) {
	// Under the alpha blending set up above, a quad drawn at alpha 0 leaves every pixel as it
	// was: it is not drawn, which spares a software GL a full-screen fill.
	if (drawColor.a == 0) {
		return;
	}
	draw.color = drawColor;
	if (!recording) {
		drawNow(draw);
		return;
	}
	frame.draws.push_back(draw);
	heldTextures.push_back(std::move(owner));
}

void ofGLRenderer::drawNow(const ofTextureDraw & draw) const {
	const ofRectangle & r = draw.rect;
	glEnable(GL_TEXTURE_2D);
	glBindTexture(GL_TEXTURE_2D, draw.textureId);
	glColor4ub(static_cast<GLubyte>(draw.color.r), static_cast<GLubyte>(draw.color.g),
		static_cast<GLubyte>(draw.color.b), static_cast<GLubyte>(draw.color.a));
	glBegin(GL_QUADS);
	glTexCoord2f(0.f, draw.vTop);
	glVertex2f(r.x, r.y);
	glTexCoord2f(1.f, draw.vTop);
	glVertex2f(r.x + r.width, r.y);
	glTexCoord2f(1.f, draw.vBottom);
	glVertex2f(r.x + r.width, r.y + r.height);
	glTexCoord2f(0.f, draw.vBottom);
	glVertex2f(r.x, r.y + r.height);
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
