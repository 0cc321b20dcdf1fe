// The real program under a capped address space: a big picture that finds no memory to load,
// or only just enough, never ends the display; the next small picture reaches the screen. A
// settings file too big to read takes the defaults or ends the program, deleting nothing more.
#include "E2ESession.h"
#include "ImageFixtures.h"
#include "Polling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const Rgb kRed{255, 0, 0};
const Rgb kBlue{0, 0, 255};

// The big picture is a JPEG, whose flat green comes back within a step or two.
bool isGreen(const Rgb & c) {
	return c.r <= 4 && c.g >= 250 && c.b <= 4;
}

const char * const kQuickSettings = R"({"scanDirPath": "scans", "scanDirCheckDurationSecf": 0,
	"numScanFilesToKeep": 10, "fadeDurationSec": 0, "transitionDelaySec": 0})";

// A 24-megapixel picture: 72 MB of pixels and a 96 MB texture for each slot that holds its own.
constexpr int bigWidth = 6000;
constexpr int bigHeight = 4000;

long addressSpaceBytes(pid_t pid) {
	std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
	long pages = 0;
	statm >> pages;
	return pages * sysconf(_SC_PAGESIZE);
}

void drop(const fs::path & scans, const fs::path & picture, const std::string & name) {
	fs::copy_file(picture, scans / (name + ".part"));
	fs::rename(scans / (name + ".part"), scans / name);
}

// Under AddressSanitizer the program reserves terabytes of shadow memory up front, so an
// address-space cap would say nothing about the program's own allocations.
#ifdef SCANSHOW_SANITIZE
constexpr bool addressSpaceIsReserved = true;
#else
constexpr bool addressSpaceIsReserved = false;
#endif

} // namespace

// The cap, in MiB above what the running program has mapped. Each cap runs the program anew, so
// each is a test of its own, timed on its own.
class OutOfMemoryCap : public testing::TestWithParam<long> {};

TEST_P(OutOfMemoryCap, TheDisplayCarriesOnAndTheNextPictureReachesTheScreen) {
	if (addressSpaceIsReserved) {
		GTEST_SKIP() << "a sanitizer build reserves its shadow memory up front";
	}
	const long extra = GetParam();
	E2ESession session(1280, 720);
	session.sandbox.writeSettings(kQuickSettings);
	const fs::path scans = session.sandbox.scanFolder();
	const fs::path source = session.sandbox.folder() / "pictures";
	fs::create_directories(source);
	ASSERT_TRUE(writeSolidImage(scans / "0001.png", 64, 48, 255, 0, 0, ImageFileFormat::PNG));
	ASSERT_TRUE(writeSolidImage(source / "big.jpg", bigWidth, bigHeight, 0, 255, 0, ImageFileFormat::JPEG));
	ASSERT_TRUE(writeSolidImage(source / "small.png", 64, 48, 0, 0, 255, ImageFileFormat::PNG));
	AppProcess & app = session.start();
	ASSERT_NE(session.waitForWindow(), 0u) << app.text(Output::Stderr);
	const auto centre = [&] { return session.display.pixel(640, 360); };
	ASSERT_TRUE(waitUntil([&] { return centre() == kRed; }, 10s));

	// The cap comes once the program runs: the program under test is the child whose address
	// space is capped, after its GL context is made.
	rlimit cap{};
	cap.rlim_cur = cap.rlim_max = static_cast<rlim_t>(addressSpaceBytes(app.pid()) + (extra << 20));
	ASSERT_EQ(prlimit(app.pid(), RLIMIT_AS, &cap, nullptr), 0);

	const std::string big = (fs::canonical(scans) / "0002.jpg").string();
	drop(scans, source / "big.jpg", "0002.jpg");
	const std::string refused = "[ error ] ofImage: loadImage(): couldn't load image from \"\"" + big + "\"\"";
	ASSERT_TRUE(waitUntil(
		[&] { return isGreen(centre()) || app.text(Output::Stderr).find(refused) != std::string::npos; }, 20s))
		<< app.text(Output::Stderr);
	const bool shown = isGreen(centre());
	drop(scans, source / "small.png", "0003.png");
	EXPECT_TRUE(waitUntil([&] { return centre() == kBlue; }, 20s)) << app.text(Output::Stderr);
	EXPECT_TRUE(app.running());
	// Nothing but the one line for a big picture that did not fit.
	EXPECT_EQ(app.text(Output::Stderr), shown ? "" : refused + "\n");
	RecordProperty("mapped + " + std::to_string(extra) + " MiB", shown ? "shown" : "refused");

	session.display.tapKey("Escape");
	EXPECT_EQ(app.waitForExit(5s), 0);
}

// From no room for the big picture, through room for one slot's copy (all that a shared
// completion copy needs) to room for two, which a deep copy needed and died without.
INSTANTIATE_TEST_SUITE_P(OutOfMemory, OutOfMemoryCap, testing::Values(16, 64, 128, 192, 256, 336, 420),
	[](const testing::TestParamInfo<long> & info) { return "MappedPlus" + std::to_string(info.param) + "MiB"; });

TEST(OutOfMemory, SettingsTooBigToReadTakeTheDefaultsOrEndTheProgram) {
	if (addressSpaceIsReserved) {
		GTEST_SKIP() << "a sanitizer build reserves its shadow memory up front";
	}
	// What the running program maps with a settings file of the usual size: the least of a few
	// readings, past the peaks of its first frames.
	long mapped = 0;
	{
		E2ESession probe(640, 480);
		probe.sandbox.writeSettings(kQuickSettings);
		AppProcess & app = probe.start();
		ASSERT_NE(probe.waitForWindow(), 0u) << app.text(Output::Stderr);
		for (int i = 0; i < 10; ++i) {
			const long reading = addressSpaceBytes(app.pid());
			mapped = i == 0 ? reading : std::min(mapped, reading);
			std::this_thread::sleep_for(50ms);
		}
		probe.display.tapKey("Escape");
		ASSERT_EQ(app.waitForExit(5s), 0);
	}

	// Keep 1 in a file followed by 200 MiB of blanks: a cap of 300 MiB above that holds the
	// bytes read but not the text made of them. The images lie in the data folder, the scan
	// folder of the file and of the defaults alike.
	E2ESession session(640, 480);
	const fs::path data = session.sandbox.dataFolder();
	{
		std::ofstream settings(data / "settings.json", std::ios::binary | std::ios::trunc);
		settings << R"({"scanDirPath": "", "scanDirCheckDurationSecf": 0, "numScanFilesToKeep": 1,
			"fadeDurationSec": 0, "transitionDelaySec": 0})";
		const std::string blanks(1 << 20, ' ');
		for (int i = 0; i < 200; ++i) {
			settings << blanks;
		}
		ASSERT_TRUE(settings.good());
	}
	const std::vector<std::string> names = {"0001.png", "0002.png", "0003.png", "0004.png", "0005.png",
		"0006.png", "0007.png", "0008.png"};
	for (const std::string & name : names) {
		ASSERT_TRUE(writeSolidImage(data / name, 64, 48, 255, 0, 0, ImageFileFormat::PNG));
	}
	AppProcess & app = session.start(static_cast<rlim_t>(mapped + (300L << 20)));

	const std::string defaults = "[ error ] ofApp: Failed to load settings.json, using defaults";
	const auto deletions = [&] {
		const std::string out = app.text(Output::Stdout);
		int count = 0;
		for (std::size_t at = out.find("Deleted old file: "); at != std::string::npos; at = out.find("Deleted old file: ", at + 1)) {
			++count;
		}
		return count;
	};
	// With the defaults, the first check, a second after start, deletes the three oldest.
	ASSERT_TRUE(waitUntil([&] { return !app.running() || deletions() >= 3; }, 20s)) << app.text(Output::Stderr);
	const bool ranOn = app.running();
	if (ranOn) {
		EXPECT_NE(app.text(Output::Stderr).find(defaults), std::string::npos) << app.text(Output::Stderr);
		ASSERT_NE(session.waitForWindow(), 0u);
		session.display.tapKey("Escape");
		EXPECT_EQ(app.waitForExit(10s), 0);
		RecordProperty("outcome", "defaults");
	} else {
		const std::optional<int> status = app.waitForExit(5s);
		EXPECT_NE(status, 0);
		RecordProperty("outcome", "ended with status " + std::to_string(status.value_or(-1)));
	}
	const std::size_t kept = ranOn ? 5 : names.size();
	for (std::size_t i = 0; i < names.size(); ++i) {
		SCOPED_TRACE(names[i]);
		EXPECT_EQ(fs::exists(data / names[i]), i >= names.size() - kept);
	}
}
