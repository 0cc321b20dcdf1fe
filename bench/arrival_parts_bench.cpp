// The parts of a new picture's road to the screen with interval, delay and fade 0, in the
// program's own order: the load into the incoming slot, the black frame of the zero-length
// fade, the completion copy and the frame that shows the picture.
// Each iteration is one arrival of a full-HD or 24-megapixel JPEG; the counters are medians
// in milliseconds. The program adds the wait for the next folder check (half a frame on
// average) and waits for the next 1/60 s tick before each swap.
#include "BenchPictures.h"
#include "GLTestContext.h"
#include "RecordingWindow.h"
#include "TempFolder.h"
#include "ofApp.h"
#include "ofMainLoop.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point start) {
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
	std::sort(values.begin(), values.end());
	return values.empty() ? 0 : values[values.size() / 2];
}

template <class Step>
double timed(std::vector<double> & record, Step step) {
	const Clock::time_point start = Clock::now();
	step();
	glFinish();
	const double ms = millisSince(start);
	record.push_back(ms);
	return ms;
}

void arrivalParts(benchmark::State & state) {
	const int width = static_cast<int>(state.range(0));
	const int height = static_cast<int>(state.range(1));
	TempFolder folder;
	const std::filesystem::path pictures[] = {folder / "a.jpg", folder / "b.jpg"};
	if (!ensureGLContext() || !writeBenchPicture(pictures[0], width, height, FIF_JPEG, JPEG_QUALITYGOOD, false, BenchColor{230, 30, 30})
		|| !writeBenchPicture(pictures[1], width, height, FIF_JPEG, JPEG_QUALITYGOOD, false, BenchColor{30, 230, 30})) {
		state.SkipWithError("no GL context or no picture");
		return;
	}
	std::vector<std::string> calls;
	auto window = std::make_shared<RecordingWindow>(calls);
	window->width = 1920;
	window->height = 1080;
	ofGetMainLoop().addWindow(window);
	ofApp app;
	app.isShowing = true;
	app.currentAlpha = 255;
	// The state after start-up and one earlier arrival: both slots hold a picture of this size.
	bool loaded = app.currentImage.load(pictures[0]) && app.nextImage.load(pictures[1]);
	app.currentImage = app.nextImage;

	std::vector<double> load, black, copy, shown, total;
	int arrival = 0;
	for (auto _ : state) {
		const std::filesystem::path & path = pictures[arrival++ % 2];
		double sum = timed(load, [&] { loaded = loaded && app.nextImage.load(path); });
		app.isFading = true;
		app.currentAlpha = 0;
		app.nextAlpha = 0;
		sum += timed(black, [&] {
			beginTestFrame(1920, 1080);
			app.draw();
			swapTestBuffers();
		});
		sum += timed(copy, [&] { app.currentImage = app.nextImage; });
		app.isFading = false;
		app.currentAlpha = 255;
		sum += timed(shown, [&] {
			beginTestFrame(1920, 1080);
			app.draw();
			swapTestBuffers();
		});
		total.push_back(sum);
		state.SetIterationTime(sum / 1000);
	}
	ofGetMainLoop().addWindow(nullptr);
	if (!loaded) {
		state.SkipWithError("load failed");
		return;
	}
	state.counters["load"] = median(load);
	state.counters["blackFrame"] = median(black);
	state.counters["copy"] = median(copy);
	state.counters["pictureFrame"] = median(shown);
	state.counters["sum"] = median(total);
}

} // namespace

BENCHMARK(arrivalParts)->Args({1920, 1080})->Args({6000, 4000})->Iterations(11)->UseManualTime()->Unit(benchmark::kMillisecond);
