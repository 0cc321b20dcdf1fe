// The real program taking up a new image: detection, the delay, and a fade that goes from the
// old picture down to black and up to the new one; Escape during a fade ends it cleanly.
#include "E2ESession.h"
#include "ImageFixtures.h"
#include "Polling.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};

// A sanitizer build draws far fewer frames a second on a loaded machine: its fade is
// stretched like its waits, so that the sampled centre still shows dim red and dim green.
const std::string kFadeSettings = R"({"scanDirPath": "scans", "scanDirCheckDurationSecf": 0.1,
	"numScanFilesToKeep": 10, "fadeDurationSec": )" + std::to_string(2 * kWaitStretch) + R"(, "transitionDelaySec": 0.5})";

// Writes under a name the listing ignores, then renames, as a well-behaved writer does.
void dropImage(const fs::path & scans, const std::string & name, unsigned char r, unsigned char g, unsigned char b) {
	const fs::path partial = scans / (name + ".part");
	ASSERT_TRUE(writeSolidImage(partial, 64, 48, r, g, b, ImageFileFormat::PNG));
	fs::rename(partial, scans / name);
}

struct FadeFixture {
	FadeFixture() : session(1280, 720) {
		session.sandbox.writeSettings(kFadeSettings);
		EXPECT_TRUE(writeSolidImage(session.sandbox.scanFolder() / "0001.png", 64, 48, 255, 0, 0, ImageFileFormat::PNG));
	}

	AppProcess & startShowingRed() {
		AppProcess & app = session.start();
		EXPECT_NE(session.waitForWindow(), 0u) << app.text(Output::Stderr);
		EXPECT_TRUE(waitUntil([&] { return centre() == kRed; }, 10s)) << centre();
		return app;
	}

	Rgb centre() { return session.display.pixel(640, 360); }

	E2ESession session;
};

} // namespace

TEST(Fade, NewImageFadesFromTheOldThroughBlackToTheNew) {
	FadeFixture fixture;
	AppProcess & app = fixture.startShowingRed();
	const fs::path scans = fixture.session.sandbox.scanFolder();
	dropImage(scans, "0002.png", 0, 255, 0);

	const std::string newest = (fs::canonical(scans) / "0002.png").string();
	ASSERT_TRUE(app.waitForText(Output::Stdout, "New image detected, waiting 0.5s: " + newest, 5s));

	std::vector<Rgb> samples;
	ASSERT_TRUE(waitUntil(
		[&] {
			samples.push_back(fixture.centre());
			return samples.back() == kGreen;
		},
		10s));

	// Red only falls, then green only rises, and no frame mixes the two.
	bool sawBlack = false;
	bool sawDimRed = false;
	bool sawDimGreen = false;
	for (std::size_t i = 0; i < samples.size(); ++i) {
		const Rgb & s = samples[i];
		SCOPED_TRACE(testing::Message() << "sample " << i << " " << s);
		EXPECT_EQ(s.b, 0);
		EXPECT_TRUE(s.r == 0 || s.g == 0);
		if (i > 0) {
			if (!sawBlack) {
				EXPECT_LE(s.r, samples[i - 1].r);
			} else {
				EXPECT_GE(s.g, samples[i - 1].g);
			}
		}
		if (s.g > 0) {
			EXPECT_TRUE(sawBlack) << "the new picture showed before black";
		}
		sawBlack = sawBlack || (s.r == 0 && s.g == 0);
		sawDimRed = sawDimRed || (s.r > 0 && s.r < 255);
		sawDimGreen = sawDimGreen || (s.g > 0 && s.g < 255);
	}
	EXPECT_TRUE(sawBlack && sawDimRed && sawDimGreen) << "not a two-phase fade";
	EXPECT_EQ(app.text(Output::Stderr), "");

	fixture.session.display.tapKey("Escape");
	EXPECT_EQ(app.waitForExit(2s), 0);
}

TEST(Fade, EscapeDuringAFadeEndsWithStatusZeroAndKeepsEveryFile) {
	FadeFixture fixture;
	AppProcess & app = fixture.startShowingRed();
	const fs::path scans = fixture.session.sandbox.scanFolder();
	dropImage(scans, "0002.png", 0, 255, 0);

	ASSERT_TRUE(waitUntil(
		[&] {
			const Rgb c = fixture.centre();
			return c.r > 0 && c.r < 255;
		},
		10s))
		<< "the fade never started";
	fixture.session.display.tapKey("Escape");
	EXPECT_EQ(app.waitForExit(2s), 0);
	EXPECT_TRUE(fs::exists(scans / "0001.png"));
	EXPECT_TRUE(fs::exists(scans / "0002.png"));
	EXPECT_NE(fixture.session.sandbox.readDataFile("settings.json"), "");
}
