// The display's states and transitions, frame by frame on a hand-driven clock, with real
// folders and real image loads.
#include "GLTestContext.h"
#include "ImageFixtures.h"
#include "LogRecorder.h"
#include "ManualTimeSource.h"
#include "TempFolder.h"
#include "ofApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// Exactly 1/60 s to the nanosecond above, so a 2 s fade steps by 4.25 per frame.
constexpr int64_t kFrameNanos = 16666667;

// Settings in the order interval, keep, fade, delay.
struct Timing {
	float checkInterval = 0;
	int keep = 100;
	float fade = 2;
	float delay = 0;
};

enum class State { Empty, Showing, Pending, FadingOut, FadingIn };

class TransitionTest : public testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(ensureGLContext());
		fs::create_directories(scans());
	}

	fs::path scans() const { return data / "scans"; }
	std::string pathOf(const std::string & name) const { return (scans() / name).string(); }

	void addImage(const std::string & name, unsigned char r, unsigned char g, unsigned char b, int width = 64) {
		ASSERT_TRUE(writeSolidImage(scans() / name, width, 48, r, g, b, ImageFileFormat::PNG));
	}

	// Writes settings.json, runs the start-up hook and starts frames of exactly 1/60 s.
	void start(const Timing & timing) {
		writeFile(data / "settings.json",
			"{\"scanDirPath\": \"" + scans().string() + "\", \"scanDirCheckDurationSecf\": "
				+ std::to_string(timing.checkInterval) + ", \"numScanFilesToKeep\": " + std::to_string(timing.keep)
				+ ", \"fadeDurationSec\": " + std::to_string(timing.fade)
				+ ", \"transitionDelaySec\": " + std::to_string(timing.delay) + "}");
		paths = std::make_unique<DataPathScope>(data.path());
		app.setup();
		ofMarkFrameEnd();
		clock->advanceNanos(kFrameNanos);
		ofMarkFrameEnd();
	}

	// One update as the main loop runs it, with the invariants checked after it.
	State frame() {
		const bool wasShowing = app.isShowing;
		app.update();
		++updates;
		EXPECT_FALSE(app.isPending && app.isFading) << "update " << updates;
		if (app.isFading) {
			EXPECT_TRUE(app.currentAlpha >= 0 && app.currentAlpha <= 255) << "update " << updates;
			EXPECT_TRUE(app.nextAlpha >= 0 && app.nextAlpha <= 255) << "update " << updates;
			if (app.currentAlpha > 0) {
				EXPECT_EQ(app.nextAlpha, 0.f) << "update " << updates;
			}
		} else {
			EXPECT_EQ(app.currentAlpha, 255.f) << "update " << updates;
			EXPECT_EQ(app.nextAlpha, 0.f) << "update " << updates;
		}
		EXPECT_FALSE(wasShowing && !app.isShowing) << "update " << updates;
		clock->advanceNanos(kFrameNanos);
		ofMarkFrameEnd();
		return state();
	}

	State state() const {
		if (app.isFading) return app.currentAlpha > 0 ? State::FadingOut : State::FadingIn;
		if (app.isPending) return State::Pending;
		return app.isShowing ? State::Showing : State::Empty;
	}

	// Runs frames until the display settles back in Showing or Empty; fails after a bound.
	void runUntilSettled() {
		for (int i = 0; i < 1000; ++i) {
			const State s = frame();
			if (s == State::Showing || s == State::Empty) return;
		}
		ADD_FAILURE() << "the display never settled";
	}

	std::vector<std::string> notices(const std::string & prefix) const {
		std::vector<std::string> found;
		for (const std::string & line : log.lines(OF_LOG_NOTICE)) {
			if (line.find(prefix) != std::string::npos) found.push_back(line);
		}
		return found;
	}

	TempFolder data;
	ManualClockScope clock;
	LogRecorder log;
	std::unique_ptr<DataPathScope> paths;
	ofApp app;
	int updates = 0;
};

} // namespace

TEST_F(TransitionTest, EmptyStartThenFirstImagePassesEveryState) {
	start({0, 100, 2, 0.5f});
	EXPECT_EQ(state(), State::Empty);
	EXPECT_EQ(app.currentImagePath, "");
	EXPECT_EQ(app.lastCheckTime, 0.f);

	addImage("0001.png", 255, 0, 0);
	EXPECT_EQ(frame(), State::Pending);
	EXPECT_EQ(app.pendingImagePath, pathOf("0001.png"));
	EXPECT_GE(app.pendingSince, app.lastCheckTime);
	EXPECT_EQ(notices("New image detected"),
		std::vector<std::string>{"[notice ] ofApp: New image detected, waiting 0.5s: " + pathOf("0001.png")});

	std::vector<State> visited{State::Empty, State::Pending};
	for (int i = 0; i < 400 && visited.back() != State::Showing; ++i) {
		const State s = frame();
		if (s != visited.back()) visited.push_back(s);
		// Nothing is visible while the empty start fades out.
		if (s == State::FadingOut) {
			EXPECT_FALSE(app.isShowing);
		}
	}
	EXPECT_EQ(visited, (std::vector<State>{State::Empty, State::Pending, State::FadingOut, State::FadingIn, State::Showing}));
	EXPECT_EQ(app.currentImagePath, pathOf("0001.png"));
	EXPECT_TRUE(app.currentImage.isAllocated());
	// The shown slot is an independent copy: emptying the incoming one leaves it.
	app.nextImage.clear();
	EXPECT_EQ(app.currentImage.getWidth(), 64.f);
}

TEST_F(TransitionTest, TwoSecondFadeAtSixtyFramesReachesBlackAt60AndCompletesAt120) {
	addImage("a.png", 255, 0, 0);
	start({0, 100, 2, 0});
	EXPECT_EQ(state(), State::Showing);
	addImage("b.png", 0, 0, 255, 32);

	int blackAt = 0;
	int completedAt = 0;
	for (int i = 1; i <= 200 && completedAt == 0; ++i) {
		frame();
		if (i == 1) {
			EXPECT_EQ(app.currentAlpha, 250.75f); // the load's update takes the first step
		}
		if (blackAt == 0 && app.isFading && app.currentAlpha == 0) {
			blackAt = i;
			EXPECT_EQ(app.nextAlpha, 0.f); // the frame that reaches black stays black
		}
		if (!app.isFading) completedAt = i;
	}
	EXPECT_EQ(blackAt, 60);
	EXPECT_EQ(completedAt, 120);
	EXPECT_EQ(app.currentImage.getWidth(), 32.f);
	EXPECT_EQ(app.currentImagePath, pathOf("b.png"));
}

TEST_F(TransitionTest, FadeOfZeroGivesExactlyOneBlackFrame) {
	addImage("a.png", 255, 0, 0);
	start({0, 100, 0, 0});
	addImage("b.png", 0, 255, 0, 32);

	EXPECT_EQ(frame(), State::FadingIn); // detected, loaded and faded out in one update
	EXPECT_EQ(app.currentAlpha, 0.f);
	EXPECT_EQ(app.nextAlpha, 0.f);
	EXPECT_EQ(frame(), State::Showing);
	EXPECT_EQ(app.currentImage.getWidth(), 32.f);
}

TEST_F(TransitionTest, DelayIsWaitedFromDetection) {
	addImage("a.png", 255, 0, 0);
	start({0, 100, 2, 0.25f});
	addImage("b.png", 0, 255, 0);

	EXPECT_EQ(frame(), State::Pending);
	const float detectedAt = app.pendingSince;
	int loadedAt = 0;
	for (int i = 2; i < 100 && loadedAt == 0; ++i) {
		if (frame() == State::FadingOut) loadedAt = i;
	}
	// 0.25 s after detection at 1/60 s frames is 15 frames later.
	EXPECT_EQ(loadedAt, 16);
	EXPECT_GE(ofGetElapsedTimef() - detectedAt, 0.25f);
}

TEST_F(TransitionTest, ChecksRunAtTheIntervalAndEqualityTriggers) {
	start({0.5f, 100, 2, 0});
	std::vector<float> checks;
	for (int i = 0; i < 70; ++i) {
		const float before = app.lastCheckTime;
		frame();
		if (app.lastCheckTime != before) checks.push_back(app.lastCheckTime);
	}
	// Start-up left lastCheckTime at 0; elapsed starts at one frame and steps by 1/60 s, so the
	// checks land on the first frames at or past 0.5 s from the one before.
	ASSERT_EQ(checks.size(), 2u);
	EXPECT_GE(checks[0], 0.5f);
	EXPECT_LT(checks[0], 0.5f + 1.f / 60);
	EXPECT_GE(checks[1] - checks[0], 0.5f);

	// Equality triggers: a reading exactly one interval after the last check.
	app.lastCheckTime = ofGetElapsedTimef() - 0.5f;
	const float expected = ofGetElapsedTimef();
	app.update();
	EXPECT_EQ(app.lastCheckTime, expected);
}

TEST_F(TransitionTest, IntervalOfZeroChecksEveryUpdate) {
	start({0, 100, 2, 0});
	for (int i = 0; i < 5; ++i) {
		SCOPED_TRACE(testing::Message() << "update " << updates + 1);
		const float now = ofGetElapsedTimef();
		frame();
		EXPECT_EQ(app.lastCheckTime, now);
	}
}

TEST_F(TransitionTest, FailedLoadKeepsThePictureAndIsNotRetried) {
	addImage("a.png", 255, 0, 0);
	start({0, 100, 2, 0});
	writeFile(scans() / "b.png", "still being written");

	EXPECT_EQ(frame(), State::Showing);
	EXPECT_EQ(app.currentImagePath, pathOf("b.png"));
	EXPECT_TRUE(app.currentImage.isAllocated());
	EXPECT_FALSE(app.nextImage.isAllocated());
	EXPECT_EQ(log.lines(OF_LOG_ERROR),
		std::vector<std::string>{"[ error ] ofImage: loadImage(): couldn't load image from \"\"" + pathOf("b.png") + "\"\""});

	for (int i = 0; i < 10; ++i) {
		SCOPED_TRACE(testing::Message() << "update " << updates + 1);
		EXPECT_EQ(frame(), State::Showing);
	}
	EXPECT_EQ(notices("New image detected").size(), 1u);
	EXPECT_EQ(log.lines(OF_LOG_ERROR).size(), 1u);

	// Once the broken file leaves, the newest remaining one is taken up again, even though
	// it is the picture already on screen.
	fs::remove(scans() / "b.png");
	EXPECT_EQ(frame(), State::FadingOut);
	EXPECT_EQ(app.currentImagePath, pathOf("a.png"));
}

TEST_F(TransitionTest, NewerFileDuringPendingWaitsForCompletion) {
	addImage("a.png", 255, 0, 0);
	start({0, 100, 0.5f, 0.1f});
	addImage("b.png", 0, 255, 0);
	EXPECT_EQ(frame(), State::Pending);
	addImage("c.png", 0, 0, 255);

	runUntilSettled();
	EXPECT_EQ(app.currentImagePath, pathOf("b.png"));
	EXPECT_EQ(notices("New image detected").size(), 1u);

	EXPECT_EQ(frame(), State::Pending);
	EXPECT_EQ(app.pendingImagePath, pathOf("c.png"));
	runUntilSettled();
	EXPECT_EQ(app.currentImagePath, pathOf("c.png"));
}

TEST_F(TransitionTest, KeepOneDeletesAPendingImageOvertakenDuringItsDelay) {
	addImage("a.png", 255, 0, 0);
	start({0, 1, 0.5f, 0.1f});
	addImage("b.png", 0, 255, 0);
	EXPECT_EQ(frame(), State::Pending);
	EXPECT_FALSE(fs::exists(scans() / "a.png"));
	addImage("c.png", 0, 0, 255);
	frame();
	EXPECT_FALSE(fs::exists(scans() / "b.png")); // the pending file is pruned before its load

	for (int i = 0; i < 20 && app.isPending; ++i) frame();
	EXPECT_EQ(app.currentImagePath, pathOf("b.png"));
	EXPECT_TRUE(app.currentImage.isAllocated()); // the start-up picture stays
	EXPECT_EQ(log.lines(OF_LOG_ERROR).size(), 1u);

	EXPECT_EQ(frame(), State::Pending);
	EXPECT_EQ(app.pendingImagePath, pathOf("c.png"));
}

TEST_F(TransitionTest, KeepZeroDeletesTheDetectedImageBeforeItLoads) {
	addImage("a.png", 255, 0, 0);
	start({0, 0, 2, 0});
	addImage("b.png", 0, 255, 0);

	EXPECT_EQ(frame(), State::Showing);
	EXPECT_TRUE(fs::is_empty(scans()));
	EXPECT_EQ(app.currentImagePath, pathOf("b.png"));
	EXPECT_TRUE(app.currentImage.isAllocated()); // the start-up picture stays on screen
	EXPECT_EQ(notices("Deleted old file: ").size(), 2u);
}

// The delay in the detection notice is written as the log stream writes a float.
TEST(DetectionNotice, WritesTheDelayAsAStreamWritesAFloat) {
	TempFolder scans;
	writeFile(scans / "0001.png", "");
	ofApp app;
	app.scanDirPath = scans.path().string();
	app.numScanFilesToKeep = 10;
	const std::pair<float, std::string> cases[] = {
		{2.f, "2"}, {2.5f, "2.5"}, {0.1f, "0.1"}, {0.f, "0"}, {1.f / 3, "0.333333"},
		{12.345678f, "12.3457"}, {1000000.f, "1e+06"}, {0.00001f, "1e-05"}, {-1.f, "-1"},
	};
	for (const auto & [delay, written] : cases) {
		SCOPED_TRACE(written);
		LogRecorder log;
		app.isPending = false;
		app.currentImagePath.clear();
		app.transitionDelaySec = delay;
		app.checkForNewImage();
		EXPECT_EQ(log.lines(), std::vector<std::string>{"[notice ] ofApp: New image detected, waiting " + written
			+ "s: " + (scans / "0001.png").string()});
	}
}
