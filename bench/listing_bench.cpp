// Scan listing and a folder check without deletion, next to a bare enumeration and sort.
#include "LogRecorder.h"
#include "TempFolder.h"
#include "ofApp.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One folder of empty image files per size, made once for the whole run and written in
// shuffled order, so that nothing about the enumeration order helps the sort.
const fs::path & folderOf(int64_t count) {
	static std::map<int64_t, std::unique_ptr<TempFolder>> folders;
	std::unique_ptr<TempFolder> & folder = folders[count];
	if (!folder) {
		folder = std::make_unique<TempFolder>();
		std::vector<int64_t> numbers(static_cast<std::size_t>(count));
		std::iota(numbers.begin(), numbers.end(), 0);
		std::shuffle(numbers.begin(), numbers.end(), std::mt19937(42));
		char name[32];
		for (const int64_t number : numbers) {
			std::snprintf(name, sizeof name, "scan_%08lld.jpg", static_cast<long long>(number));
			std::fclose(std::fopen((folder->path() / name).c_str(), "wb"));
		}
		// Writing back the new folder must not run during the measurements.
		::sync();
	}
	return folder->path();
}

void BM_BareEnumerateAndSort(benchmark::State & state) {
	const fs::path & folder = folderOf(state.range(0));
	for (auto _ : state) {
		std::vector<std::string> names;
		for (const fs::directory_entry & entry : fs::directory_iterator(folder)) {
			names.push_back(entry.path().filename().string());
		}
		std::sort(names.begin(), names.end());
		benchmark::DoNotOptimize(names.data());
	}
}

void BM_ListScanImages(benchmark::State & state) {
	ofApp app;
	app.scanDirPath = folderOf(state.range(0)).string();
	for (auto _ : state) {
		std::vector<ofFile> files = app.listScanImages();
		benchmark::DoNotOptimize(files.data());
	}
}

// Both listings, the sort and the comparison; the keep count exceeds the folder's images.
void BM_CheckForNewImage(benchmark::State & state) {
	LogMute mute;
	ofApp app;
	app.scanDirPath = folderOf(state.range(0)).string();
	app.numScanFilesToKeep = static_cast<int>(state.range(0)) + 1;
	app.currentImagePath = app.listScanImages().back().getAbsolutePath();
	for (auto _ : state) {
		app.checkForNewImage();
	}
	if (app.isPending) {
		state.SkipWithError("the newest image was detected as new");
	}
}

} // namespace

BENCHMARK(BM_BareEnumerateAndSort)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListScanImages)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckForNewImage)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
