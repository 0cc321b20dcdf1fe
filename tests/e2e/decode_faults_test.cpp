// The real program given files that crash the decoder or fill its memory: each is one failed
// load, at start-up too, the picture on screen stays, the next picture reaches the screen, no
// decoding process is left behind and the display gives back what a big picture took.
#include "E2ESession.h"
#include "ImageFixtures.h"
#include "Polling.h"
#include "ProcessTree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const Rgb kBlack{0, 0, 0};
const Rgb kRed{255, 0, 0};
const Rgb kBlue{0, 0, 255};

// A check interval and a delay of 0 let each update take up a new file at once, and a zero fade
// gives update a half of 0.001 s, so at 60 frames a second each step is about 4250 levels: the old
// picture goes in one frame and the new one comes in the next.
const char * const kQuickSettings = R"({"scanDirPath": "scans", "scanDirCheckDurationSecf": 0,
	"numScanFilesToKeep": 10, "fadeDurationSec": 0, "transitionDelaySec": 0})";

// Each channel may be off by up to 4, for decoded JPEG colours: for example, (2, 1, 252) counts as
// kBlue.
bool near(const Rgb & seen, const Rgb & expected) {
	const auto close = [](int a, int b) { return std::abs(a - b) <= 4; };
	return close(seen.r, expected.r) && close(seen.g, expected.g) && close(seen.b, expected.b);
}

#ifdef SCANSHOW_SANITIZE
// Set at compile time, so the checks below that depend on it drop out of the other build.
constexpr bool sanitizerBuild = true;
#else
constexpr bool sanitizerBuild = false;
#endif

// Written beside the scan folder and renamed into it, as a scanner delivers a whole file.
void deliver(const fs::path & scans, const std::string & name, const std::vector<unsigned char> & bytes) {
	// A failed ASSERT returns from deliver only, skipping the rename; the test goes on and fails
	// at its next wait.
	ASSERT_TRUE(writeFileBytes(scans.parent_path() / (name + ".part"), bytes));
	fs::rename(scans.parent_path() / (name + ".part"), scans / name);
}

std::string failureLine(const fs::path & path) {
	// Only the parent folder is made canonical, since canonical needs the path to exist and this
	// line is built before the file is delivered.
	const std::string absolute = (fs::canonical(path.parent_path()) / path.filename()).string();
	// The trailing newline lets the lines for several files be joined to match the whole of
	// stderr.
	return "[ error ] ofImage: loadImage(): couldn't load image from \"\"" + absolute + "\"\"\n";
}

long residentMiB(pid_t pid) {
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	while (std::getline(status, line)) {
		// For example, "VmRSS:   204800 kB" gives stol(" 204800 kB") = 204800 kB, which is 200
		// MiB; stol skips the blanks and stops at " kB".
		if (line.rfind("VmRSS:", 0) == 0) {
			return std::stol(line.substr(6)) / 1024;
		}
	}
	// No VmRSS line, as for a process that has already ended, gives -1.
	return -1;
}

// Escape ends the program with status 0, and the processes it decodes with end before it.
void expectCleanExit(E2ESession & session) {
	AppProcess & app = *session.app;
	// The program is expected to have exactly one child, and that child's own children are
	// gathered too.
	std::vector<pid_t> below = childProcesses(app.pid());
	EXPECT_EQ(below.size(), 1u);
	// The tree is listed before Escape, since once the program ends its processes can no longer be
	// found below it.
	for (const pid_t helper : childProcesses(app.pid())) {
		for (const pid_t worker : childProcesses(helper)) {
			below.push_back(worker);
		}
	}
	session.display.tapKey("Escape");
	EXPECT_EQ(app.waitForExit(5s), 0);
	for (const pid_t pid : below) {
		EXPECT_FALSE(processExists(pid)) << pid;
	}
}

} // namespace

TEST(DecodeFaults, ACrashingNewestFileAtStartUpLeavesBlackUntilANewerPictureFadesIn) {
	E2ESession session(1280, 720);
	session.sandbox.writeSettings(kQuickSettings);
	const fs::path scans = session.sandbox.scanFolder();
	ASSERT_TRUE(writeSolidImage(scans / "0001.png", 64, 48, 255, 0, 0, ImageFileFormat::PNG));
	// The broken TIFF is named after the PNG, so it is the newest file and is tried at start.
	ASSERT_TRUE(writeFileBytes(scans / "0002.tif", tiffWithBrokenPhotoshopThumbnail()));

	AppProcess & app = session.start();
	ASSERT_NE(session.waitForWindow(), 0u) << app.text(Output::Stderr);
	const std::string newest = (fs::canonical(scans) / "0002.tif").string();
	ASSERT_TRUE(app.waitForText(Output::Stdout, "Startup image: " + newest, 10s));
	// Written first, but read from its own pipe, which may come in later.
	EXPECT_TRUE(app.waitForText(Output::Stderr, failureLine(scans / "0002.tif"), 5s));
	// The failed load is the only thing on stderr.
	EXPECT_EQ(app.text(Output::Stderr), failureLine(scans / "0002.tif"));
	// The older red PNG is not shown in place of the failed one.
	EXPECT_TRUE(waitUntil([&] { return session.display.capture().countOtherThan(kBlack) == 0; }, 5s));

	// This is written by hand, as deliver does, so that the folder only ever holds whole files.
	ASSERT_TRUE(writeSolidImage(scans.parent_path() / "0003.png", 64, 48, 0, 0, 255, ImageFileFormat::PNG));
	fs::rename(scans.parent_path() / "0003.png", scans / "0003.png");
	// (640, 360) is the centre of the 1280 x 720 display.
	EXPECT_TRUE(waitUntil([&] { return session.display.pixel(640, 360) == kBlue; }, 20s)) << app.text(Output::Stderr);
	EXPECT_EQ(app.text(Output::Stderr), failureLine(scans / "0002.tif"));
	EXPECT_EQ(strayProcessesBelow(app.pid()), "");
	expectCleanExit(session);
}

TEST(DecodeFaults, EachFaultIsOneLineThePictureStaysAndTheNextReachesTheScreen) {
	E2ESession session(1280, 720);
	session.sandbox.writeSettings(kQuickSettings);
	const fs::path scans = session.sandbox.scanFolder();
	ASSERT_TRUE(writeSolidImage(scans / "0001.png", 64, 48, 255, 0, 0, ImageFileFormat::PNG));
	AppProcess & app = session.start();
	ASSERT_NE(session.waitForWindow(), 0u) << app.text(Output::Stderr);
	const auto centre = [&] { return session.display.pixel(640, 360); };
	ASSERT_TRUE(waitUntil([&] { return centre() == kRed; }, 10s));

	struct Fault {
		std::string name;
		std::vector<unsigned char> bytes;
	};
	std::vector<Fault> faults = {{"0002.tif", tiffWithBrokenPhotoshopThumbnail()}};
	if (!sanitizerBuild) {
		// A sanitizer build cannot limit the decoder's address space.
		faults.push_back({"0003.png", pngWithLargeTexts(session.sandbox.folder() / "scratch.png", 40, 7000000)});
	}
	// Each fault adds one line to the text it awaits, so a second line for the same file, or a
	// line for the wrong file, fails the EXPECT_EQ that follows.
	std::string expected;
	for (const Fault & fault : faults) {
		SCOPED_TRACE(fault.name);
		deliver(scans, fault.name, fault.bytes);
		expected += failureLine(scans / fault.name);
		EXPECT_TRUE(app.waitForText(Output::Stderr, expected, 20s)) << app.text(Output::Stderr);
		EXPECT_EQ(app.text(Output::Stderr), expected);
		// Red still shows after each failure.
		EXPECT_EQ(centre(), kRed);
		EXPECT_EQ(strayProcessesBelow(app.pid()), "");
	}
	ASSERT_TRUE(writeSolidImage(session.sandbox.folder() / "next.png", 64, 48, 0, 0, 255, ImageFileFormat::PNG));
	deliver(scans, "0004.png", readFileBytes(session.sandbox.folder() / "next.png"));
	EXPECT_TRUE(waitUntil([&] { return centre() == kBlue; }, 20s)) << app.text(Output::Stderr);
	EXPECT_EQ(app.text(Output::Stderr), expected);
	expectCleanExit(session);
}

TEST(DecodeFaults, ABigPictureReplacedByTwoSmallOnesLeavesNoMemoryBehind) {
	if (sanitizerBuild) {
		GTEST_SKIP() << "a sanitizer build holds freed memory in quarantine";
	}
	E2ESession session(1920, 1080);
	session.sandbox.writeSettings(kQuickSettings);
	const fs::path scans = session.sandbox.scanFolder();
	const fs::path source = session.sandbox.folder();
	ASSERT_TRUE(writeSolidImage(scans / "0001.png", 64, 48, 255, 0, 0, ImageFileFormat::PNG));
	// At three bytes a pixel this decodes to 72,000,000 bytes, about 69 MiB, which is more than
	// the 64 MiB allowed below.
	ASSERT_TRUE(writeSolidImage(source / "big.jpg", 6000, 4000, 0, 0, 255, ImageFileFormat::JPEG));
	ASSERT_TRUE(writeSolidImage(source / "small1.png", 64, 48, 255, 0, 0, ImageFileFormat::PNG));
	ASSERT_TRUE(writeSolidImage(source / "small2.png", 64, 48, 0, 0, 255, ImageFileFormat::PNG));
	AppProcess & app = session.start();
	ASSERT_NE(session.waitForWindow(), 0u) << app.text(Output::Stderr);
	const auto centre = [&] { return session.display.pixel(960, 540); };
	ASSERT_TRUE(waitUntil([&] { return centre() == kRed; }, 10s));
	// This is measured once red is on screen, so it includes the first picture and what the first
	// frames mapped.
	const long before = residentMiB(app.pid());

	const struct {
		const char * file;
		const char * name;
		Rgb colour;
	} drops[] = {{"big.jpg", "0002.jpg", kBlue}, {"small1.png", "0003.png", kRed}, {"small2.png", "0004.png", kBlue}};
	for (const auto & drop : drops) {
		SCOPED_TRACE(drop.name);
		deliver(scans, drop.name, readFileBytes(source / drop.file));
		// The flat blue of the JPEG comes back within a step or two.
		ASSERT_TRUE(waitUntil([&] { return near(centre(), drop.colour); }, 30s));
	}
	const long after = residentMiB(app.pid());
	RecordProperty("resident MiB before", std::to_string(before));
	RecordProperty("resident MiB after", std::to_string(after));
	// For example, 150 MiB before allows at most 214 MiB after, so holding the big picture's
	// pixels would fail.
	EXPECT_LE(after, before + 64) << "before " << before << " MiB, after " << after << " MiB";
	expectCleanExit(session);
}
