// The real program taking up a new image: detection, the delay, and a fade that goes from the
// old picture down to black and up to the new one; Escape during a fade ends it cleanly.
#include "E2ESession.h"
#include "ImageFixtures.h"
#include "Polling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};

// A sanitizer build draws far fewer frames a second on a loaded machine: its fade is
// stretched like its waits, so that each phase still spans many frames.
const int kFadeSeconds = 2 * kWaitStretch;
const std::string kFadeSettings = R"({"scanDirPath": "scans", "scanDirCheckDurationSecf": 0.1,
	"numScanFilesToKeep": 10, "fadeDurationSec": )" + std::to_string(kFadeSeconds) + R"(, "transitionDelaySec": 0.5})";

// Writes under a name the listing ignores, then renames, as a well-behaved writer does.
void dropImage(const fs::path & scans, const std::string & name, unsigned char r, unsigned char g, unsigned char b) {
	const fs::path partial = scans / (name + ".part");
	ASSERT_TRUE(writeSolidImage(partial, 64, 48, r, g, b, ImageFileFormat::PNG));
	fs::rename(partial, scans / name);
}

// The old and the new picture each light one channel of their own, so that a mix shows.
using Channel = unsigned char Rgb::*;

enum class Phase {
	Old,
	Darkening,
	Black,
	Brightening,
	New,
	Mixed
};

std::ostream & operator<<(std::ostream & out, Phase phase) {
	static const char * const names[] = {"the old picture", "the old picture darkening", "black",
		"the new picture brightening", "the new picture", "a mix"};
	return out << names[static_cast<int>(phase)];
}

Phase phaseOf(Rgb colour, Channel from, Channel to) {
	const unsigned char old = colour.*from;
	const unsigned char incoming = colour.*to;
	colour.*from = 0;
	colour.*to = 0;
	if (colour != Rgb{} || (old > 0 && incoming > 0)) return Phase::Mixed;
	if (old == 255) return Phase::Old;
	if (old > 0) return Phase::Darkening;
	if (incoming == 0) return Phase::Black;
	return incoming < 255 ? Phase::Brightening : Phase::New;
}

// One look at the centre of the screen, in seconds since the first: asked, then answered.
struct Sample {
	double asked;
	double answered;
	Rgb colour;
	Phase phase;
};

long milliseconds(const Sample & sample) {
	return std::lround(sample.answered * 1000);
}

// The looks as runs of one phase with their times, for failure messages.
std::ostream & operator<<(std::ostream & out, const std::vector<Sample> & samples) {
	for (std::size_t i = 0; i < samples.size(); ++i) {
		const Sample & s = samples[i];
		if (i == 0 || samples[i - 1].phase != s.phase) {
			out << "\n  " << s.phase << " from " << milliseconds(s) << " ms (" << s.colour << ")";
		} else if (i + 1 == samples.size() || samples[i + 1].phase != s.phase) {
			out << " to " << milliseconds(s) << " ms (" << s.colour << ")";
		}
	}
	return out;
}

// Every look shows the old picture, black or the new one, in that order, the old only
// falling and the new only rising, never the two at once. Returns the phases seen.
std::set<Phase> expectFadeInOrder(const std::vector<Sample> & samples, Channel from, Channel to) {
	std::set<Phase> seen;
	for (std::size_t i = 0; i < samples.size(); ++i) {
		const Sample & s = samples[i];
		seen.insert(s.phase);
		const bool mixed = s.phase == Phase::Mixed;
		const bool backwards = i > 0
			&& (s.phase < samples[i - 1].phase || s.colour.*from > samples[i - 1].colour.*from
				|| s.colour.*to < samples[i - 1].colour.*to);
		if (mixed || backwards) {
			ADD_FAILURE() << (mixed ? "the two pictures mixed" : "the fade went back") << " at " << milliseconds(s)
						  << " ms (" << s.colour << "):" << samples;
			break;
		}
	}
	return seen;
}

// Black between the two pictures, which lasts a frame or two: seen, or within reach of the
// looks either side. The fade advances each frame by the one before, so from the frame that
// ended before the last two darkening values came on screen to the first brightening one seen,
// it moved no further than the time between the looks that bound them: the old value left and
// the new one reached must fit in that at the fade's rate. This holds when the program stalls
// between frames; the farther apart the looks, the less it proves, so quick looks keep it tight.
void expectBlackBetween(const std::vector<Sample> & samples, Channel from, Channel to, double fadeSeconds) {
	const auto phaseIs = [](Phase phase) { return [phase](const Sample & s) { return s.phase == phase; }; };
	if (std::any_of(samples.begin(), samples.end(), phaseIs(Phase::Black))) return;
	const auto lastDark = std::find_if(samples.rbegin(), samples.rend(), phaseIs(Phase::Darkening));
	const auto firstBright = std::find_if(samples.begin(), samples.end(), phaseIs(Phase::Brightening));
	ASSERT_TRUE(lastDark != samples.rend() && firstBright != samples.end()) << "no look showed black:" << samples;
	auto before = lastDark;
	for (int run = 0; run < 2 && before != std::prev(samples.rend()) && before->phase == Phase::Darkening; ++run) {
		const unsigned char value = before->colour.*from;
		while (before != std::prev(samples.rend()) && before->phase == Phase::Darkening && before->colour.*from == value) {
			++before;
		}
	}
	const double levelsPerSecond = 255 / (fadeSeconds / 2);
	// Two levels for the rounding of each colour drawn.
	const double reachable = levelsPerSecond * (firstBright->answered - before->asked) + 2;
	EXPECT_LE(lastDark->colour.*from + firstBright->colour.*to, reachable)
		<< "no look showed black, and the looks either side are too far from it:" << samples;
}

// From the last look at the whole old picture to the first at the whole new one is at least
// most of the fade, and from the first look at its start to the last before its end at most a
// little more: a slow look only widens the first span and narrows the second.
void expectFadeLasts(const std::vector<Sample> & samples, double fadeSeconds) {
	const auto lastOld = std::find_if(samples.rbegin(), samples.rend(), [](const Sample & s) { return s.phase == Phase::Old; });
	const auto firstNew = std::find_if(samples.begin(), samples.end(), [](const Sample & s) { return s.phase == Phase::New; });
	ASSERT_TRUE(lastOld != samples.rend() && firstNew != samples.end()) << samples;
	const auto firstChange = lastOld.base();
	const auto lastChange = std::prev(firstNew);
	EXPECT_GE(firstNew->answered - lastOld->asked, 0.7 * fadeSeconds) << "the fade was too short:" << samples;
	if (firstChange <= lastChange) {
		EXPECT_LE(lastChange->asked - firstChange->answered, 1.3 * fadeSeconds) << "the fade was too long:" << samples;
	}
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

	// Looks at the centre until it shows the whole new picture or the wait ends.
	std::vector<Sample> sampleFade(Channel from, Channel to) {
		std::vector<Sample> samples;
		const auto start = std::chrono::steady_clock::now();
		const auto since = [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
		waitUntil(
			[&] {
				const double asked = since();
				const Rgb colour = centre();
				samples.push_back({asked, since(), colour, phaseOf(colour, from, to)});
				return samples.back().phase == Phase::New;
			},
			10s);
		return samples;
	}

	E2ESession session;
};

} // namespace

TEST(Fade, NewImageFadesFromTheOldThroughBlackToTheNew) {
	FadeFixture fixture;
	AppProcess & app = fixture.startShowingRed();
	const fs::path scans = fixture.session.sandbox.scanFolder();

	// The first fade of a run has the software renderer build its blending, which can stall
	// one frame for most of a second on a busy machine; the fade rightly makes that time up
	// at once, so that frame may skip the darkening. The second fade is the one timed.
	dropImage(scans, "0002.png", 0, 255, 0);
	const std::string second = (fs::canonical(scans) / "0002.png").string();
	ASSERT_TRUE(app.waitForText(Output::Stdout, "New image detected, waiting 0.5s: " + second, 10s));
	const std::vector<Sample> first = fixture.sampleFade(&Rgb::r, &Rgb::g);
	ASSERT_EQ(first.back().phase, Phase::New) << "the first fade never ended:" << first;
	expectFadeInOrder(first, &Rgb::r, &Rgb::g);

	dropImage(scans, "0003.png", 0, 0, 255);
	const std::vector<Sample> timed = fixture.sampleFade(&Rgb::g, &Rgb::b);
	ASSERT_EQ(timed.back().phase, Phase::New) << "the second fade never ended:" << timed;
	const std::set<Phase> seen = expectFadeInOrder(timed, &Rgb::g, &Rgb::b);
	for (const Phase phase : {Phase::Darkening, Phase::Brightening}) {
		EXPECT_EQ(seen.count(phase), 1u) << "no look showed " << phase << ":" << timed;
	}
	expectBlackBetween(timed, &Rgb::g, &Rgb::b, kFadeSeconds);
	expectFadeLasts(timed, kFadeSeconds);
	EXPECT_EQ(app.text(Output::Stderr), "");

	fixture.session.display.tapKey("Escape");
	EXPECT_EQ(app.waitForExit(10s), 0);
}

TEST(Fade, EscapeDuringAFadeEndsWithStatusZeroAndKeepsEveryFile) {
	FadeFixture fixture;
	AppProcess & app = fixture.startShowingRed();
	const fs::path scans = fixture.session.sandbox.scanFolder();
	dropImage(scans, "0002.png", 0, 255, 0);

	// Any look between the two pictures: a busy machine may skip the darkening's frames.
	ASSERT_TRUE(waitUntil(
		[&] {
			const Rgb c = fixture.centre();
			return c != kRed && c != kGreen;
		},
		10s))
		<< "the fade never started";
	fixture.session.display.tapKey("Escape");
	EXPECT_EQ(app.waitForExit(10s), 0);
	EXPECT_TRUE(fs::exists(scans / "0001.png"));
	EXPECT_TRUE(fs::exists(scans / "0002.png"));
	EXPECT_NE(fixture.session.sandbox.readDataFile("settings.json"), "");
}
