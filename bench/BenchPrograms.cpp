/*
 * DropPictures writes one JPEG per colour into its own temporary folder. startPrograms launches
 * each build in an E2ESession with picture 0 already in its scan folder, waits until the screen
 * centre shows colour 0, then stops the process. A measurement calls stageDrop and then drop,
 * because drop renames the incoming.part file that stageDrop wrote. centre reads the screen, while
 * memory and processorSeconds read /proc for the program's pid.
 */
#include "BenchPrograms.h"

#include "Polling.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Picture i has kColors[i] in its centre, so drop n shows kColors[n % 3].
const BenchColor kColors[] = {{230, 30, 30}, {30, 230, 30}, {30, 30, 230}};

} // namespace

DropPictures::DropPictures(int width, int height) {
	for (std::size_t i = 0; i < std::size(kColors); ++i) {
		files.push_back(folder / ("picture" + std::to_string(i) + ".jpg"));
		if (!writeBenchPicture(files.back(), width, height, FIF_JPEG, JPEG_QUALITYGOOD, false, kColors[i])) {
			// Clearing files is the failure signal that callers test with empty().
			files.clear();
			return;
		}
	}
}

const BenchColor & DropPictures::colour(int dropped) {
	// For example, dropped 4 gives 4 % 3 = 1, which is green.
	return kColors[static_cast<std::size_t>(dropped) % std::size(kColors)];
}

const BenchColor & BenchProgram::stageDrop(const DropPictures & pictures) {
	const fs::path scans = session->sandbox.scanFolder();
	// The picture index (dropped + 1) % 3 matches the colour returned below. With dropped 0, the
	// staged picture is picture 1, which is green.
	fs::copy_file(pictures.files[static_cast<std::size_t>(dropped + 1) % std::size(kColors)], scans / "incoming.part",
		fs::copy_options::overwrite_existing);
	return DropPictures::colour(dropped + 1);
}

fs::path BenchProgram::drop() {
	const fs::path scans = session->sandbox.scanFolder();
	char name[32];
	// Zero-padded six-digit names such as 000001.jpg sort after the 000000.jpg placed at start-up.
	// Incrementing here keeps the next stageDrop in step.
	std::snprintf(name, sizeof name, "%06d.jpg", ++dropped);
	fs::rename(scans / "incoming.part", scans / name);
	return scans / name;
}

Rgb BenchProgram::centre() {
	return session->display.pixel(960, 540);
}

std::string BenchProgram::memory() {
	std::ifstream status("/proc/" + std::to_string(session->app->pid()) + "/status");
	std::string line;
	std::string text;
	while (std::getline(status, line)) {
		// Matches lines that begin with the prefix. The values are in kB, so "VmRSS:  204800 kB"
		// becomes "VmRSS: 200 MiB ".
		if (line.rfind("VmRSS:", 0) == 0 || line.rfind("VmHWM:", 0) == 0) {
			text += line.substr(0, 6) + " " + std::to_string(std::stol(line.substr(6)) / 1024) + " MiB ";
		}
	}
	return text;
}

double BenchProgram::processorSeconds() {
	std::ifstream stat("/proc/" + std::to_string(session->app->pid()) + "/stat");
	std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
	// The fields after the command name, which may hold spaces, from the third on; user and
	// system time are the 14th and 15th.
	std::istringstream fields(text.substr(text.rfind(')') + 2));
	std::string field;
	long ticks = 0;
	// Field numbering starts at 3 because the substring begins after ") ". Only fields 14 and 15
	// are summed, which are user and system time.
	for (int i = 3; i <= 15 && fields >> field; ++i) {
		if (i >= 14) {
			ticks += std::stol(field);
		}
	}
	// Converts clock ticks to seconds. For example, 250 ticks at 100 per second gives 2.5 s.
	return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void BenchProgram::pause() {
	::kill(session->app->pid(), SIGSTOP);
}

void BenchProgram::resume() {
	::kill(session->app->pid(), SIGCONT);
}

std::vector<BenchProgram> startPrograms(const std::vector<fs::path> & programs, const std::string & settings,
	const DropPictures & pictures) {
	std::vector<BenchProgram> started;
	for (const fs::path & program : programs) {
		BenchProgram subject;
		subject.name = program == programs.front() ? "this build" : "base build";
		subject.session = std::make_unique<E2ESession>(1920, 1080, program);
		E2ESession & session = *subject.session;
		session.sandbox.writeSettings(settings);
		// Copied in before start so the first frame shows colour 0.
		fs::copy_file(pictures.files[0], session.sandbox.scanFolder() / "000000.jpg");
		AppProcess & app = session.start();
		// The run fails if no window appears, if colour 0 is not seen within 20 s, or if the
		// process has ended. The programs already started are then discarded with the local
		// vector.
		if (session.waitForWindow() == 0
			|| !waitUntil([&] { return near(subject.centre(), DropPictures::colour(0)); }, std::chrono::seconds(20)) || !app.running()) {
			std::printf("%s did not start\n", subject.name.c_str());
			return {};
		}
		subject.pause();
		started.push_back(std::move(subject));
	}
	return started;
}

bool near(const Rgb & seen, const BenchColor & expected) {
	// Allows 24 per channel. Seen (210, 45, 38) against (230, 30, 30) differs by 20, 15 and 8, so
	// it counts as near.
	const auto close = [](int a, int b) { return std::abs(a - b) <= 24; };
	return close(seen.r, expected.r) && close(seen.g, expected.g) && close(seen.b, expected.b);
}

double median(std::vector<double> values) {
	std::sort(values.begin(), values.end());
	const std::size_t n = values.size();
	// An even count averages the middle two, so {1, 3, 5, 9} gives 4. An empty input gives 0.
	return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

bool parseProgramArguments(int argc, char ** argv, const std::string & countOption, const char * usage,
	std::vector<fs::path> & programs, int & count) {
	programs = {SCANSHOW_BINARY};
	for (int i = 1; i < argc; ++i) {
		const std::string arg = argv[i];
		if (arg.rfind("--base=", 0) == 0) {
			programs.push_back(arg.substr(7));
		} else if (arg.rfind(countOption, 0) == 0) {
			// The count is at least 1, and text that is not a number yields 0, which becomes 1.
			count = std::max(1, std::atoi(arg.c_str() + countOption.size()));
		} else {
			std::fprintf(stderr, "usage: %s\n", usage);
			return false;
		}
	}
	return true;
}
