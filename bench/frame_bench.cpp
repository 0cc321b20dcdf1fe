// One frame of the display with both slots holding 24-megapixel pictures mid-fade, against a
// frame that only clears and swaps, and against the least such a frame can cost: the one
// visible picture drawn as one textured quad by plain GL in the renderer's state.
#include "GLTestContext.h"
#include "ImageFixtures.h"
#include "RecordingWindow.h"
#include "TempFolder.h"
#include "ofApp.h"
#include "ofMainLoop.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A fitted 1920 x 1080 screen, as the draw hook reads it from the window.
struct Screen {
	Screen() {
		auto window = std::make_shared<RecordingWindow>(calls);
		window->width = 1920;
		window->height = 1080;
		ofGetMainLoop().addWindow(window);
	}
	~Screen() { ofGetMainLoop().addWindow(nullptr); }
	std::vector<std::string> calls;
};

void bareFrame(benchmark::State & state) {
	if (!ensureGLContext()) {
		state.SkipWithError("no GL context");
		return;
	}
	for (auto _ : state) {
		beginTestFrame(1920, 1080);
		swapTestBuffers();
	}
}

void displayFrame(benchmark::State & state) {
	if (!ensureGLContext()) {
		state.SkipWithError("no GL context");
		return;
	}
	TempFolder folder;
	ofApp app;
	if (!writeSolidImage(folder / "old.png", 6000, 4000, 200, 40, 40, ImageFileFormat::PNG)
		|| !writeSolidImage(folder / "new.png", 4000, 6000, 40, 200, 40, ImageFileFormat::PNG)
		|| !app.currentImage.load(folder / "old.png") || !app.nextImage.load(folder / "new.png")) {
		state.SkipWithError("pictures could not be made");
		return;
	}
	Screen screen;
	// Mid-fade, and slow enough that it stays mid-fade; no folder check falls due.
	app.checkIntervalSec = 1e9f;
	app.lastCheckTime = 0;
	app.fadeDurationSec = 1e9f;
	app.isShowing = true;
	app.isFading = true;
	app.currentAlpha = 128;
	app.nextAlpha = 0;
	for (auto _ : state) {
		app.update();
		beginTestFrame(1920, 1080);
		app.draw();
		swapTestBuffers();
	}
}

void referenceQuadFrame(benchmark::State & state) {
	if (!ensureGLContext()) {
		state.SkipWithError("no GL context");
		return;
	}
	std::vector<unsigned char> texels(6000 * 4000 * 4, 128);
	GLuint texture = 0;
	glGenTextures(1, &texture);
	glBindTexture(GL_TEXTURE_2D, texture);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 6000, 4000, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
	glBindTexture(GL_TEXTURE_2D, 0);
	// 6000 x 4000 fitted into 1920 x 1080.
	const float x = 150, y = 0, w = 1620, h = 1080;
	for (auto _ : state) {
		beginTestFrame(1920, 1080);
		glEnable(GL_TEXTURE_2D);
		glBindTexture(GL_TEXTURE_2D, texture);
		glColor4ub(255, 255, 255, 128);
		glBegin(GL_QUADS);
		glTexCoord2f(0.f, 1.f);
		glVertex2f(x, y);
		glTexCoord2f(1.f, 1.f);
		glVertex2f(x + w, y);
		glTexCoord2f(1.f, 0.f);
		glVertex2f(x + w, y + h);
		glTexCoord2f(0.f, 0.f);
		glVertex2f(x, y + h);
		glEnd();
		glBindTexture(GL_TEXTURE_2D, 0);
		glDisable(GL_TEXTURE_2D);
		swapTestBuffers();
	}
	glDeleteTextures(1, &texture);
}

} // namespace

BENCHMARK(bareFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(displayFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(referenceQuadFrame)->Unit(benchmark::kMillisecond);
