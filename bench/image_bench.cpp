// Loading a 24-megapixel camera-sized picture into an image slot against FreeImage's own
// decode of the same file, and copying such a slot.
#include "GLTestContext.h"
#include "TempFolder.h"
#include "ofImage.h"

#include <FreeImage.h>
#include <GL/gl.h>
#include <benchmark/benchmark.h>

namespace {

constexpr int pictureWidth = 6000;
constexpr int pictureHeight = 4000;

// Gradients with a fine pattern, so neither format compresses it to nothing.
bool writeCameraSizedPicture(const std::filesystem::path & path, FREE_IMAGE_FORMAT format, int flags) {
	FIBITMAP * bitmap = FreeImage_Allocate(pictureWidth, pictureHeight, 24);
	if (!bitmap) {
		return false;
	}
	for (int y = 0; y < pictureHeight; ++y) {
		BYTE * row = FreeImage_GetScanLine(bitmap, y);
		for (int x = 0; x < pictureWidth; ++x) {
			row[3 * x + FI_RGBA_RED] = static_cast<BYTE>(x * 255 / pictureWidth);
			row[3 * x + FI_RGBA_GREEN] = static_cast<BYTE>(y * 255 / pictureHeight);
			row[3 * x + FI_RGBA_BLUE] = static_cast<BYTE>((x ^ y) & 0xFF);
		}
	}
	const bool saved = FreeImage_Save(format, bitmap, path.c_str(), flags);
	FreeImage_Unload(bitmap);
	return saved;
}

struct Pictures {
	TempFolder folder;
	std::filesystem::path jpeg = folder / "camera.jpg";
	std::filesystem::path png = folder / "camera.png";
	bool written = writeCameraSizedPicture(jpeg, FIF_JPEG, JPEG_QUALITYGOOD)
		&& writeCameraSizedPicture(png, FIF_PNG, PNG_DEFAULT);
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

void BM_FreeImageDecodeJpeg(benchmark::State & state) {
	freeImageDecode(state, pictures().jpeg, FIF_JPEG);
}

void BM_SlotLoadJpeg(benchmark::State & state) {
	slotLoad(state, pictures().jpeg);
}

void BM_FreeImageDecodePng(benchmark::State & state) {
	freeImageDecode(state, pictures().png, FIF_PNG);
}

void BM_SlotLoadPng(benchmark::State & state) {
	slotLoad(state, pictures().png);
}

// The copy at the end of each fade: one pixel copy and one texture upload.
void BM_SlotCopyAssignment(benchmark::State & state) {
	if (!ready(state)) {
		return;
	}
	ofImage source;
	ofImage destination;
	if (!source.load(pictures().jpeg)) {
		state.SkipWithError("load failed");
		return;
	}
	for (auto _ : state) {
		destination = source;
		glFinish();
	}
}

} // namespace

BENCHMARK(BM_FreeImageDecodeJpeg)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SlotLoadJpeg)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FreeImageDecodePng)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SlotLoadPng)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SlotCopyAssignment)->Unit(benchmark::kMillisecond)->MinTime(2.0);
