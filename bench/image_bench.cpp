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

// Each benchmark names its picture by member, since the pictures are written only when first asked for.
using Picture = std::filesystem::path Pictures::*;

void freeImageDecode(benchmark::State & state, Picture picture, FREE_IMAGE_FORMAT format) {
	if (!ready(state)) {
		return;
	}
	const std::filesystem::path & path = pictures().*picture;
	for (auto _ : state) {
		FIBITMAP * bitmap = FreeImage_Load(format, path.c_str(), 0);
		benchmark::DoNotOptimize(bitmap);
		FreeImage_Unload(bitmap);
	}
}

// Decode, conversion and texture upload; glFinish so the upload is inside the time. A first
// load outside the time makes the texture, so each timed load refills it as a stream of
// same-sized scans does.
void slotLoad(benchmark::State & state, Picture picture) {
	if (!ready(state)) {
		return;
	}
	const std::filesystem::path & path = pictures().*picture;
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
void slotCopy(benchmark::State & state, Picture picture) {
	if (!ready(state)) {
		return;
	}
	const std::filesystem::path & path = pictures().*picture;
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

} // namespace

BENCHMARK_CAPTURE(freeImageDecode, Jpeg, &Pictures::jpeg, FIF_JPEG)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(slotLoad, Jpeg, &Pictures::jpeg)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(slotCopy, Jpeg, &Pictures::jpeg)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK_CAPTURE(freeImageDecode, Png, &Pictures::png, FIF_PNG)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(slotLoad, Png, &Pictures::png)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(slotCopy, Png, &Pictures::png)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK_CAPTURE(freeImageDecode, AlphaPng, &Pictures::alphaPng, FIF_PNG)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(slotLoad, AlphaPng, &Pictures::alphaPng)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(slotCopy, AlphaPng, &Pictures::alphaPng)->Unit(benchmark::kMillisecond)->Iterations(9);
