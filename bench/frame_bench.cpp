// One frame of the display with both slots holding 24-megapixel pictures mid-fade, against a
// frame that only clears and swaps: what the draw hook adds to the bare frame.
#include "GLTestContext.h"
#include "ImageFixtures.h"
#include "RecordingWindow.h"
#include "TempFolder.h"
#include "ofApp.h"
#include "ofMainLoop.h"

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

} // namespace

BENCHMARK(bareFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(displayFrame)->Unit(benchmark::kMillisecond);
