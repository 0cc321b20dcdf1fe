// The real program under a capped address space: a big picture that finds no memory to load,
// or only just enough, never ends the display; the next small picture reaches the screen.
#include "E2ESession.h"
#include "ImageFixtures.h"
#include "Polling.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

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

TEST(OutOfMemory, TheDisplayCarriesOnAndTheNextPictureReachesTheScreen) {
	if (addressSpaceIsReserved) {
		GTEST_SKIP() << "a sanitizer build reserves its shadow memory up front";
	}
	// Caps above what the running program has mapped: from no room for the big picture, through
	// room for one slot's copy (all that a shared completion copy needs) to
	// room for two, which a deep copy needed and died without.
	const long extraMiB[] = {16, 64, 128, 192, 256, 336, 420};
	for (const long extra : extraMiB) {
		SCOPED_TRACE(testing::Message() << "cap: mapped + " << extra << " MiB");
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
}
