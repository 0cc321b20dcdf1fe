// Loading a 24-megapixel camera-sized picture into an image slot against FreeImage's own
// decode of the same file, and the copy of such a slot at the end of a fade; JPEG, PNG and PNG
// with alpha.
#include "BenchPictures.h"
#include "GLTestContext.h"
#include "TempFolder.h"
#include "ofImage.h"

#include <FreeImage.h>
#include <GL/gl.h>
#include <benchmark/benchmark.h>

namespace {

constexpr int pictureWidth = 6000;
constexpr int pictureHeight = 4000;

struct Pictures {
	TempFolder folder;
	std::filesystem::path jpeg = folder / "camera.jpg";
	std::filesystem::path png = folder / "camera.png";
	std::filesystem::path alphaPng = folder / "camera-alpha.png";
	bool written = writeBenchPicture(jpeg, pictureWidth, pictureHeight, FIF_JPEG, JPEG_QUALITYGOOD)
		&& writeBenchPicture(png, pictureWidth, pictureHeight, FIF_PNG, PNG_DEFAULT)
		&& writeBenchPicture(alphaPng, pictureWidth, pictureHeight, FIF_PNG, PNG_DEFAULT, true);
};

const Pictures & pictures() {
	static const Pictures written;
	return written;
}

bool ready(benchmark::State & state) {
	if (!ensureGLContext() || !pictures().written) {
		state.SkipWithError("no GL context or no picture");
		return false;
	}
	return true;
}

void freeImageDecode(benchmark::State & state, const std::filesystem::path & path, FREE_IMAGE_FORMAT format) {
	if (!ready(state)) {
		return;
	}
	for (auto _ : state) {
		FIBITMAP * bitmap = FreeImage_Load(format, path.c_str(), 0);
		benchmark::DoNotOptimize(bitmap);
		FreeImage_Unload(bitmap);
	}
}

// Decode, conversion and texture upload; glFinish so the upload is inside the time. A first
// load outside the time makes the texture, so each timed load refills it as a stream of
// same-sized scans does.
void slotLoad(benchmark::State & state, const std::filesystem::path & path) {
	if (!ready(state)) {
		return;
	}
	ofImage image;
	if (!image.load(path)) {
		state.SkipWithError("load failed");
		return;
	}
	for (auto _ : state) {
		if (!image.load(path)) {
			state.SkipWithError("load failed");
			return;
		}
		glFinish();
	}
}

// The copy at the end of each fade: the shown slot takes the incoming slot's picture and lets
// go of its own, each slot having loaded its picture itself beforehand.
void slotCopy(benchmark::State & state, const std::filesystem::path & path) {
	if (!ready(state)) {
		return;
	}
	ofImage current;
	ofImage next;
	for (auto _ : state) {
		state.PauseTiming();
		const bool loaded = current.load(path) && next.load(path);
		glFinish();
		state.ResumeTiming();
		if (!loaded) {
			state.SkipWithError("load failed");
			return;
		}
		current = next;
		glFinish();
	}
}

void BM_FreeImageDecodeJpeg(benchmark::State & state) {
	freeImageDecode(state, pictures().jpeg, FIF_JPEG);
}

void BM_SlotLoadJpeg(benchmark::State & state) {
	slotLoad(state, pictures().jpeg);
}

void BM_SlotCopyJpeg(benchmark::State & state) {
	slotCopy(state, pictures().jpeg);
}

void BM_FreeImageDecodePng(benchmark::State & state) {
	freeImageDecode(state, pictures().png, FIF_PNG);
}

void BM_SlotLoadPng(benchmark::State & state) {
	slotLoad(state, pictures().png);
}

void BM_SlotCopyPng(benchmark::State & state) {
	slotCopy(state, pictures().png);
}

void BM_FreeImageDecodeAlphaPng(benchmark::State & state) {
	freeImageDecode(state, pictures().alphaPng, FIF_PNG);
}

void BM_SlotLoadAlphaPng(benchmark::State & state) {
	slotLoad(state, pictures().alphaPng);
}

void BM_SlotCopyAlphaPng(benchmark::State & state) {
	slotCopy(state, pictures().alphaPng);
}

} // namespace

BENCHMARK(BM_FreeImageDecodeJpeg)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SlotLoadJpeg)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SlotCopyJpeg)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_FreeImageDecodePng)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SlotLoadPng)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SlotCopyPng)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_FreeImageDecodeAlphaPng)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SlotLoadAlphaPng)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SlotCopyAlphaPng)->Unit(benchmark::kMillisecond)->Iterations(9);
