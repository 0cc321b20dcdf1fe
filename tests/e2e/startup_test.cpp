// The real program at start: the newest scan image on screen from the first frame, fitted and
// opaque, and black with only the listing's own lines when there is nothing to show.
#include "E2ESession.h"
#include "ImageFixtures.h"
#include "Polling.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const Rgb kBlack{0, 0, 0};
const Rgb kBlue{0, 0, 255};

// Checks rarely enough that nothing is pruned while a test looks.
const char * const kQuietSettings = R"({"scanDirPath": "scans", "scanDirCheckDurationSecf": 1000,
	"numScanFilesToKeep": 1, "fadeDurationSec": 2, "transitionDelaySec": 2})";

std::string canonicalPath(const fs::path & path) {
	return (fs::canonical(path.parent_path()) / path.filename()).string();
}

} // namespace

TEST(Startup, ShowsTheNewestImageFittedAndOpaqueFromTheFirstFrame) {
	E2ESession session(1920, 1080);
	ASSERT_TRUE(session.display.connected());
	session.sandbox.writeSettings(kQuietSettings);
	const fs::path scans = session.sandbox.scanFolder();
	ASSERT_TRUE(writeSolidImage(scans / "a.png", 64, 48, 255, 0, 0, ImageFileFormat::PNG));
	ASSERT_TRUE(writeSolidImage(scans / "b.png", 64, 48, 0, 255, 0, ImageFileFormat::PNG));
	// Twice as wide as high: drawn 1920 x 960 with black bands of 60 rows above and below.
	ASSERT_TRUE(writeSolidImage(scans / "c.png", 200, 100, 0, 0, 255, ImageFileFormat::PNG));

	AppProcess & app = session.start();
	ASSERT_NE(session.waitForWindow(), 0u) << app.text(Output::Stderr);

	// From the first frame drawn the centre is the picture at full opacity, never a fade.
	Rgb centre;
	ASSERT_TRUE(waitUntil(
		[&] {
			centre = session.display.pixel(960, 540);
			EXPECT_TRUE(centre == kBlack || centre == kBlue) << centre;
			return centre == kBlue;
		},
		10s));
	const ScreenImage screen = session.display.capture();
	for (const auto & [x, y] : {std::pair{4, 64}, {1915, 64}, {4, 1015}, {1915, 1015}, {960, 540}}) {
		SCOPED_TRACE(testing::Message() << x << "," << y);
		EXPECT_EQ(screen.at(x, y), kBlue);
	}
	for (const auto & [x, y] : {std::pair{960, 0}, {960, 56}, {4, 1023}, {1915, 1079}}) {
		SCOPED_TRACE(testing::Message() << x << "," << y);
		EXPECT_EQ(screen.at(x, y), kBlack);
	}

	EXPECT_EQ(app.lines(Output::Stdout), (std::vector<std::string>{
		"[notice ] ofApp: Settings loaded - scanDir: scans",
		"[notice ] ofApp: Startup image: " + canonicalPath(scans / "c.png")}));
	EXPECT_EQ(app.text(Output::Stderr), "");
	// Nothing is deleted at start, whatever the keep count.
	EXPECT_TRUE(fs::exists(scans / "a.png"));
	EXPECT_TRUE(fs::exists(scans / "b.png"));

	session.display.tapKey("Escape");
	EXPECT_EQ(app.waitForExit(10s), 0);
}

TEST(Startup, NothingToShowLeavesTheScreenBlack) {
	struct Case {
		const char * name;
		bool removeFolder;
		std::vector<std::string> stdoutLines;
	};
	const Case cases[] = {
		{"empty folder", false, {"[notice ] ofApp: Settings loaded - scanDir: scans"}},
		{"missing folder", true,
			{"[notice ] ofApp: Settings loaded - scanDir: scans", "[warning] ofApp: Scan directory does not exist: scans"}},
	};
	// A failed assertion ends its own row only.
	const auto check = [](const Case & c) {
		E2ESession session(1280, 720);
		session.sandbox.writeSettings(kQuietSettings);
		session.sandbox.writeDataFile("scans/notes.txt", "not an image");
		if (c.removeFolder) fs::remove_all(session.sandbox.scanFolder());

		AppProcess & app = session.start();
		ASSERT_NE(session.waitForWindow(), 0u) << app.text(Output::Stderr);
		// Each line is a write of its own: the last one tells that every line has come.
		ASSERT_TRUE(app.waitForText(Output::Stdout, c.stdoutLines.back(), 10s)) << app.text(Output::Stdout);
		// Give the program a few frames to draw, then the whole screen must be black.
		EXPECT_TRUE(waitUntil([&] { return session.display.capture().countOtherThan(kBlack) == 0; }, 10s));
		EXPECT_EQ(app.lines(Output::Stdout), c.stdoutLines);
		EXPECT_EQ(app.text(Output::Stderr), "");
		session.display.tapKey("Escape");
		EXPECT_EQ(app.waitForExit(10s), 0);
	};
	for (const Case & c : cases) {
		SCOPED_TRACE(c.name);
		check(c);
	}
}

TEST(Startup, NewestFileThatIsNotAnImageIsReportedAndLeavesBlack) {
	E2ESession session(1280, 720);
	session.sandbox.writeSettings(kQuietSettings);
	const fs::path scans = session.sandbox.scanFolder();
	ASSERT_TRUE(writeSolidImage(scans / "0001.png", 64, 48, 255, 255, 255, ImageFileFormat::PNG));
	session.sandbox.writeDataFile("scans/0002.jpg", "half a file");

	AppProcess & app = session.start();
	ASSERT_NE(session.waitForWindow(), 0u) << app.text(Output::Stderr);
	const std::string newest = canonicalPath(scans / "0002.jpg");
	// The two streams are read apart: each is awaited on its own.
	ASSERT_TRUE(app.waitForText(Output::Stdout, "Startup image: " + newest, 10s));
	const std::string error = "[ error ] ofImage: loadImage(): couldn't load image from \"\"" + newest + "\"\"\n";
	ASSERT_TRUE(app.waitForText(Output::Stderr, error, 10s)) << app.text(Output::Stderr);
	EXPECT_EQ(app.text(Output::Stderr), error);
	ASSERT_TRUE(waitUntil([&] { return session.display.capture().countOtherThan(kBlack) == 0; }, 10s));
	// The older image is not shown instead.
	EXPECT_EQ(session.display.capture().countOtherThan(kBlack), 0u);
	session.display.tapKey("Escape");
	EXPECT_EQ(app.waitForExit(10s), 0);
}
