// Arrival to screen on the real program: a full-HD and a 24-megapixel JPEG renamed into the
// scan folder with interval, delay and fade 0, timed until the centre of a 1920 x 1080 screen
// shows the new picture's colour. With --base=PROGRAM another build of the program (the one
// before a change) is timed in the same run, drop for drop in alternation, while the program
// not being timed is stopped so that it takes no processor time.
//
//   arrival_bench [--base=PROGRAM] [--drops=N]
#include "BenchPrograms.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const char * const kSettings = R"({"scanDirPath": "scans", "scanDirCheckDurationSecf": 0,
	"numScanFilesToKeep": 3, "fadeDurationSec": 0, "transitionDelaySec": 0})";

// The time from the rename of the program's next picture to its colour in the centre of the
// screen; negative on timeout.
double drop(BenchProgram & subject, const DropPictures & pictures) {
	const BenchColor & colour = subject.stageDrop(pictures);
	const Clock::time_point start = Clock::now();
	subject.drop();
	while (!near(subject.centre(), colour)) {
		if (Clock::now() - start > 20s) {
			return -1;
		}
		std::this_thread::sleep_for(200us);
	}
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void run(int width, int height, const std::vector<fs::path> & programs, int drops) {
	const DropPictures pictures(width, height);
	if (pictures.files.empty()) {
		std::printf("%dx%d: pictures could not be written\n", width, height);
		return;
	}
	std::vector<BenchProgram> subjects = startPrograms(programs, kSettings, pictures);
	if (subjects.empty()) {
		return;
	}
	std::vector<std::vector<double>> millis(subjects.size());
	// One drop each first, not counted: it makes the incoming slot's texture.
	for (int round = -1; round < drops; ++round) {
		for (std::size_t k = 0; k < subjects.size(); ++k) {
			// The order alternates from round to round.
			const std::size_t i = (k + static_cast<std::size_t>(round + 1)) % subjects.size();
			BenchProgram & subject = subjects[i];
			subject.resume();
			std::this_thread::sleep_for(300ms);
			const double ms = drop(subject, pictures);
			std::this_thread::sleep_for(100ms);
			subject.pause();
			if (round >= 0) {
				millis[i].push_back(ms);
			}
		}
	}
	for (std::size_t i = 0; i < subjects.size(); ++i) {
		subjects[i].resume();
		const auto [low, high] = std::minmax_element(millis[i].begin(), millis[i].end());
		std::printf("%dx%d JPEG, %s: median %.1f ms (min %.1f, max %.1f, %zu drops); %s\n", width, height,
			subjects[i].name.c_str(), median(millis[i]), *low, *high, millis[i].size(), subjects[i].memory().c_str());
	}
	if (subjects.size() == 2) {
		std::printf("%dx%d JPEG: ratio this/base of medians %.2f\n", width, height, median(millis[0]) / median(millis[1]));
	}
}

} // namespace

int main(int argc, char ** argv) {
	std::vector<fs::path> programs;
	int drops = 9;
	if (!parseProgramArguments(argc, argv, "--drops=", "arrival_bench [--base=PROGRAM] [--drops=N]", programs, drops)) {
		return 2;
	}
	run(1920, 1080, programs, drops);
	run(6000, 4000, programs, drops);
	return 0;
}
