// Arrival to screen on the real program: a full-HD and a 24-megapixel JPEG renamed into the
// scan folder with interval, delay and fade 0, timed until the centre of a 1920 x 1080 screen
// shows the new picture's colour. With --base=PROGRAM another build of the program (the one
// before a change) is timed in the same run, drop for drop in alternation, while the program
// not being timed is stopped so that it takes no processor time.
//
//   arrival_bench [--base=PROGRAM] [--drops=N]
#include "BenchPictures.h"
#include "E2ESession.h"
#include "Polling.h"
#include "TempFolder.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const char * const kSettings = R"({"scanDirPath": "scans", "scanDirCheckDurationSecf": 0,
	"numScanFilesToKeep": 3, "fadeDurationSec": 0, "transitionDelaySec": 0})";

const BenchColour kColours[] = {{230, 30, 30}, {30, 230, 30}, {30, 30, 230}};

bool near(const Rgb & seen, const BenchColour & expected) {
	const auto close = [](int a, int b) { return std::abs(a - b) <= 24; };
	return close(seen.r, expected.r) && close(seen.g, expected.g) && close(seen.b, expected.b);
}

struct Subject {
	std::string name;
	std::unique_ptr<E2ESession> session;
	int dropped = 0;
	std::vector<double> millis;

	Rgb centre() { return session->display.pixel(960, 540); }
	// The program's resident memory now and at its peak, in MiB, from /proc.
	std::string memory() {
		std::ifstream status("/proc/" + std::to_string(session->app->pid()) + "/status");
		std::string line;
		std::string text;
		while (std::getline(status, line)) {
			if (line.rfind("VmRSS:", 0) == 0 || line.rfind("VmHWM:", 0) == 0) {
				text += line.substr(0, 6) + " " + std::to_string(std::stol(line.substr(6)) / 1024) + " MiB ";
			}
		}
		return text;
	}
	void pause() { ::kill(session->app->pid(), SIGSTOP); }
	void resume() { ::kill(session->app->pid(), SIGCONT); }
};

// One picture per colour, copied beside the scan folder before each drop so that the rename
// is the only step inside the time.
struct DropPictures {
	TempFolder folder;
	std::vector<fs::path> files;
	DropPictures(int width, int height) {
		for (std::size_t i = 0; i < std::size(kColours); ++i) {
			files.push_back(folder / ("picture" + std::to_string(i) + ".jpg"));
			if (!writeBenchPicture(files.back(), width, height, FIF_JPEG, JPEG_QUALITYGOOD, false, kColours[i])) {
				files.clear();
				return;
			}
		}
	}
};

// The time from the rename to the new colour in the centre of the screen; negative on timeout.
double drop(Subject & subject, const DropPictures & pictures) {
	const std::size_t colour = static_cast<std::size_t>(++subject.dropped) % std::size(kColours);
	const fs::path scans = subject.session->sandbox.scanFolder();
	char name[32];
	std::snprintf(name, sizeof name, "%06d.jpg", subject.dropped);
	fs::copy_file(pictures.files[colour], scans / "incoming.part", fs::copy_options::overwrite_existing);
	const Clock::time_point start = Clock::now();
	fs::rename(scans / "incoming.part", scans / name);
	while (!near(subject.centre(), kColours[colour])) {
		if (Clock::now() - start > 20s) {
			return -1;
		}
		std::this_thread::sleep_for(200us);
	}
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
	std::sort(values.begin(), values.end());
	const std::size_t n = values.size();
	return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

bool start(Subject & subject, const DropPictures & pictures) {
	E2ESession & session = *subject.session;
	session.sandbox.writeSettings(kSettings);
	fs::copy_file(pictures.files[0], session.sandbox.scanFolder() / "000000.jpg");
	AppProcess & app = session.start();
	return session.waitForWindow() != 0 && waitUntil([&] { return near(subject.centre(), kColours[0]); }, 20s)
		&& app.running();
}

void run(int width, int height, const std::vector<fs::path> & programs, int drops) {
	const DropPictures pictures(width, height);
	if (pictures.files.empty()) {
		std::printf("%dx%d: pictures could not be written\n", width, height);
		return;
	}
	std::vector<Subject> subjects;
	for (const fs::path & program : programs) {
		Subject subject;
		subject.name = program == programs.front() ? "this build" : "base build";
		subject.session = std::make_unique<E2ESession>(1920, 1080, program);
		if (!start(subject, pictures)) {
			std::printf("%dx%d: %s did not start\n", width, height, subject.name.c_str());
			return;
		}
		subject.pause();
		subjects.push_back(std::move(subject));
	}
	// One drop each first, not counted: it makes the incoming slot's texture.
	for (int round = -1; round < drops; ++round) {
		for (std::size_t k = 0; k < subjects.size(); ++k) {
			// The order alternates from round to round.
			Subject & subject = subjects[(k + static_cast<std::size_t>(round + 1)) % subjects.size()];
			subject.resume();
			std::this_thread::sleep_for(300ms);
			const double ms = drop(subject, pictures);
			std::this_thread::sleep_for(100ms);
			subject.pause();
			if (round >= 0) {
				subject.millis.push_back(ms);
			}
		}
	}
	for (Subject & subject : subjects) {
		subject.resume();
		const auto [low, high] = std::minmax_element(subject.millis.begin(), subject.millis.end());
		std::printf("%dx%d JPEG, %s: median %.1f ms (min %.1f, max %.1f, %zu drops); %s\n", width, height,
			subject.name.c_str(), median(subject.millis), *low, *high, subject.millis.size(), subject.memory().c_str());
	}
	if (subjects.size() == 2) {
		std::printf("%dx%d JPEG: ratio this/base of medians %.2f\n", width, height,
			median(subjects[0].millis) / median(subjects[1].millis));
	}
}

} // namespace

int main(int argc, char ** argv) {
	std::vector<fs::path> programs{SCANSHOW_BINARY};
	int drops = 9;
	for (int i = 1; i < argc; ++i) {
		const std::string arg = argv[i];
		if (arg.rfind("--base=", 0) == 0) {
			programs.push_back(arg.substr(7));
		} else if (arg.rfind("--drops=", 0) == 0) {
			drops = std::max(1, std::atoi(arg.c_str() + 8));
		} else {
			std::fprintf(stderr, "usage: arrival_bench [--base=PROGRAM] [--drops=N]\n");
			return 2;
		}
	}
	run(1920, 1080, programs, drops);
	run(6000, 4000, programs, drops);
	return 0;
}
