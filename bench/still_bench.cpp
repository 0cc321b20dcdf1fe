// A still picture and a fade on the real program. Still: the processor time the program takes
// while it shows one full-HD picture and nothing arrives (check interval 1 s), over 10 s, as a
// share of one core. Fade: a 2 s fade to the next picture, from the detection notice until the
// centre shows the new colour, read back as fast as the screen allows, with the changes of the
// centre seen meanwhile (fewer than the frames when reading is slower). With --base=PROGRAM
// another build is measured in the same run, round for round in alternation, while the program
// not being measured is stopped so that it takes no processor time.
//
//   still_bench [--base=PROGRAM] [--rounds=N]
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

const char * const kSettings = R"({"scanDirPath": "scans", "scanDirCheckDurationSecf": 1,
	"numScanFilesToKeep": 3, "fadeDurationSec": 2, "transitionDelaySec": 0})";

// Share of one core that the program takes over 10 s, from 2 s after it goes on.
double stillLoad(BenchProgram & program) {
	program.resume();
	std::this_thread::sleep_for(2s);
	const double before = program.processorSeconds();
	std::this_thread::sleep_for(10s);
	const double load = (program.processorSeconds() - before) / 10 * 100;
	program.pause();
	return load;
}

struct Fade {
	double millis = -1; // from the detection notice to the new colour; -1 on timeout
	int changes = 0; // of the centre's colour meanwhile, as often as the screen can be read
};

// The program's next picture renamed into the scan folder, and its fade read back. With no
// delay the fade starts in the update that detects the picture, which writes the notice.
Fade fade(BenchProgram & program, const DropPictures & pictures) {
	const BenchColor & to = program.stageDrop(pictures);
	program.resume();
	std::this_thread::sleep_for(300ms);
	const fs::path dropped = program.drop();
	Fade result;
	if (program.session->app->waitForText(Output::Stdout, "waiting 0s: " + fs::canonical(dropped).string(), 5s)) {
		const Clock::time_point start = Clock::now();
		Rgb last = program.centre();
		while (Clock::now() - start < 10s) {
			const Rgb seen = program.centre();
			result.changes += seen != last;
			last = seen;
			if (near(seen, to)) {
				result.millis = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
				break;
			}
		}
	}
	std::this_thread::sleep_for(100ms);
	program.pause();
	return result;
}

} // namespace

int main(int argc, char ** argv) {
	std::vector<fs::path> programs;
	int rounds = 3;
	if (!parseProgramArguments(argc, argv, "--rounds=", "still_bench [--base=PROGRAM] [--rounds=N]", programs, rounds)) {
		return 2;
	}
	const DropPictures pictures(1920, 1080);
	if (pictures.files.empty()) {
		std::printf("pictures could not be written\n");
		return 1;
	}
	std::vector<BenchProgram> subjects = startPrograms(programs, kSettings, pictures);
	if (subjects.empty()) {
		return 1;
	}
	// The first 60 frames after the window shows are all drawn, which takes seconds where frames
	// are slow.
	for (BenchProgram & subject : subjects) {
		subject.resume();
		std::this_thread::sleep_for(6s);
		subject.pause();
	}
	std::vector<std::vector<double>> loads(subjects.size());
	std::vector<std::vector<double>> fadeMillis(subjects.size());
	std::vector<std::vector<double>> fadeChanges(subjects.size());
	for (int round = 0; round < rounds; ++round) {
		for (std::size_t k = 0; k < subjects.size(); ++k) {
			// The order alternates from round to round.
			const std::size_t i = (k + static_cast<std::size_t>(round)) % subjects.size();
			loads[i].push_back(stillLoad(subjects[i]));
			const Fade seen = fade(subjects[i], pictures);
			fadeMillis[i].push_back(seen.millis);
			fadeChanges[i].push_back(seen.changes);
		}
	}
	for (std::size_t i = 0; i < subjects.size(); ++i) {
		subjects[i].resume();
		std::printf("%s: still %.1f %% of one core (median of %zu; each:", subjects[i].name.c_str(), median(loads[i]),
			loads[i].size());
		for (double load : loads[i]) {
			std::printf(" %.1f", load);
		}
		const auto [shortest, longest] = std::minmax_element(fadeMillis[i].begin(), fadeMillis[i].end());
		std::printf("); fade %.0f ms (min %.0f, max %.0f), %.0f changes seen (medians)\n", median(fadeMillis[i]), *shortest,
			*longest, median(fadeChanges[i]));
	}
	return 0;
}
