// Frames that would repeat the picture on screen are left out, and the screen shows exactly what
// drawing every frame shows; whatever changes a pixel, or the window system's redraw request,
// makes the next frame drawn. Read back from the screen of a real GL window.
#include "GLTestContext.h"
#include "ImageFixtures.h"
#include "ManualTimeSource.h"
#include "TempFolder.h"
#include "XDisplayClient.h"
#include "ofApp.h"
#include "ofAppBaseWindow.h"
#include "ofMainLoop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The test context's window as the main loop sees it, which also takes each frame's presented
// screen after the loop's input poll and runs a script by frame. Its close request ends the
// loop but leaves the window to the next test.
class ScreenRecordingWindow : public ofAppBaseWindow {
public:
	ScreenRecordingWindow(ofAppBaseWindow & window, XDisplayClient & screen)
		: window(window)
		, screen(screen) {}

	std::function<void(int frame)> afterFrame;
	std::vector<std::uint64_t> screens;
	std::vector<bool> drawn;

	bool hasContext() const override { return window.hasContext(); }
	void makeContextCurrent() override { window.makeContextCurrent(); }
	bool closeRequested() override { return closing; }
	void requestClose() override { closing = true; }
	void close() override {}
	void showFullscreen() override { window.showFullscreen(); }
	int getWidth() override { return window.getWidth(); }
	int getHeight() override { return window.getHeight(); }
	void hideCursor() override {}
	void startRender() override { window.startRender(); }
	bool finishRender() override {
		drawn.push_back(window.finishRender());
		return drawn.back();
	}
	void swapBuffers() override { window.swapBuffers(); }
	void pollEvents() override {
		window.pollEvents();
		screens.push_back(screen.digest());
		if (afterFrame) afterFrame(static_cast<int>(screens.size()));
	}

private:
	ofAppBaseWindow & window;
	XDisplayClient & screen;
	bool closing = false;
};

class RepeatedFrameTest : public testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(ensureGLContext());
		screen = std::make_unique<XDisplayClient>(std::getenv("DISPLAY"));
		ASSERT_TRUE(screen->connected());
	}
	void TearDown() override {
		ofGetGLRenderer().skipRepeatedFrames = true;
		ofSetBackgroundColor(0);
	}

	struct Run {
		std::vector<std::uint64_t> screens;
		std::vector<bool> drawn;
	};

	// The program's loop and app from start-up: a still picture, a newer one that waits its
	// delay, a whole fade, and the new picture still.
	Run startShowAndFade(bool skipRepeatedFrames) {
		constexpr int kStillFrames = 70;
		constexpr int kFrames = 130;
		ofGetGLRenderer().skipRepeatedFrames = skipRepeatedFrames;
		TempFolder data;
		const fs::path scans = data / "scans";
		fs::create_directories(scans);
		EXPECT_TRUE(writeSolidImage(scans / "a.png", 64, 48, 255, 0, 0, ImageFileFormat::PNG));
		writeFile(data / "settings.json",
			"{\"scanDirPath\": \"" + scans.string() + "\", \"scanDirCheckDurationSecf\": 0, "
				"\"numScanFilesToKeep\": 10, \"fadeDurationSec\": 0.5, \"transitionDelaySec\": 0.1}");
		const DataPathScope paths(data.path());
		const ManualClockScope clock;
		auto window = std::make_shared<ScreenRecordingWindow>(glTestWindow(), *screen);
		window->afterFrame = [&](int frame) {
			if (frame == kStillFrames) {
				EXPECT_TRUE(writeSolidImage(scans / "b.png", 48, 64, 0, 255, 0, ImageFileFormat::PNG));
			}
			if (frame == kFrames) {
				ofGetMainLoop().exit(0);
			}
		};
		ofGetMainLoop().addWindow(window);
		ofGetMainLoop().run(std::make_shared<ofApp>());
		return {window->screens, window->drawn};
	}

	// The test context's screen.
	std::unique_ptr<XDisplayClient> screen;
};

// One picture drawn as the draw hook draws it, frame by frame, on the shown test window.
class ForcedDrawTest : public RepeatedFrameTest {
protected:
	void SetUp() override {
		RepeatedFrameTest::SetUp();
		ASSERT_TRUE(writeSolidImage(folder / "red.png", 64, 32, 255, 0, 0, ImageFileFormat::PNG));
		ASSERT_TRUE(writeSolidImage(folder / "blue.png", 64, 32, 0, 0, 255, ImageFileFormat::PNG));
		ASSERT_TRUE(picture.load(folder / "red.png"));
		glTestWindow().showFullscreen();
	}

	// A frame as the main loop makes it; true when it was drawn.
	bool frame(int width = kGLTestWidth) {
		ofGLRenderer & renderer = ofGetGLRenderer();
		renderer.beginFrame(width, kGLTestHeight);
		drawPicture();
		const bool drawn = renderer.endFrame();
		if (drawn) {
			glTestWindow().swapBuffers();
		}
		glTestWindow().pollEvents();
		return drawn;
	}

	// A 2:1 picture over the whole width, between black bands 60 rows high.
	void drawPicture() {
		ofSetColor(255);
		picture.draw(0, 60, kGLTestWidth, 960);
	}

	// Frames until one is left out; false when none is.
	bool settle() {
		for (int i = 0; i < 100; ++i) {
			if (!frame()) return true;
		}
		return false;
	}

	TempFolder folder;
	ofImage picture;
};

const Rgb kRed{255, 0, 0};
const Rgb kBlue{0, 0, 255};
const Rgb kBlack{0, 0, 0};
const Rgb kWhite{255, 255, 255};

} // namespace

TEST_F(RepeatedFrameTest, EveryFrameOnScreenIsTheSameAsWhenAllAreDrawn) {
	const Run skipping = startShowAndFade(true);
	const Run drawingAll = startShowAndFade(false);

	ASSERT_EQ(skipping.screens.size(), drawingAll.screens.size());
	int changes = 0;
	for (std::size_t i = 0; i < skipping.screens.size(); ++i) {
		ASSERT_EQ(skipping.screens[i], drawingAll.screens[i]) << "frame " << i + 1;
		EXPECT_TRUE(drawingAll.drawn[i]);
		if (i > 0 && skipping.screens[i] != skipping.screens[i - 1]) {
			++changes;
			EXPECT_TRUE(skipping.drawn[i]) << "frame " << i + 1;
		}
	}
	// Down from the picture to black and up to the new one, frame by frame.
	EXPECT_GE(changes, 25);

	// The first 60 frames after the window shows are all drawn; then the still picture and the
	// delay are left out, and so is the new picture once still.
	for (std::size_t i = 0; i < 60; ++i) {
		EXPECT_TRUE(skipping.drawn[i]) << "frame " << i + 1;
	}
	for (std::size_t i = 60; i < 70; ++i) {
		EXPECT_FALSE(skipping.drawn[i]) << "frame " << i + 1;
	}
	for (std::size_t i = skipping.drawn.size() - 10; i < skipping.drawn.size(); ++i) {
		EXPECT_FALSE(skipping.drawn[i]) << "frame " << i + 1;
	}
}

TEST_F(ForcedDrawTest, WhatChangesThePixelsOrLosesThemDrawsTheNextFrameOnce) {
	struct Case {
		std::string change;
		std::function<void()> make;
		int probeX, probeY;
		Rgb shows;
		int width = kGLTestWidth;
	};
	const Case cases[] = {
		{"nothing", [] {}, 960, 540, kRed},
		// Held by this slot alone and of the same size, the texture is refilled under its name.
		{"a new picture in the same texture",
			[this] { ASSERT_TRUE(picture.load(folder / "blue.png")); }, 960, 540, kBlue},
		{"the clear colour", [] { ofSetBackgroundColor(255); }, 960, 10, kWhite},
		// Narrower, the frame leaves the window's right part black.
		{"the window's size", [] {}, 1500, 540, kBlack, 1280},
		// Uncovered, the window shows what covered it until it is drawn again.
		{"a window that covered part of it",
			[this] {
				screen->coverAndUncover(100, 200, 300, 300, kWhite);
				EXPECT_EQ(screen->pixel(250, 350), kWhite);
				glTestWindow().pollEvents();
			},
			250, 350, kRed},
	};
	for (const Case & c : cases) {
		SCOPED_TRACE(c.change);
		ofSetBackgroundColor(0);
		ASSERT_TRUE(picture.load(folder / "red.png"));
		ASSERT_TRUE(settle());
		c.make();
		const bool changed = c.change != "nothing";
		EXPECT_EQ(frame(c.width), changed);
		EXPECT_EQ(screen->pixel(c.probeX, c.probeY), c.shows);
		EXPECT_FALSE(frame(c.width)) << "the same frame again";
	}
}

TEST_F(ForcedDrawTest, APictureLoadedWhileAFrameIsRecordedWaitsForTheNextFrame) {
	ASSERT_TRUE(settle());
	ofSetBackgroundColor(255);
	ofGLRenderer & renderer = ofGetGLRenderer();
	renderer.beginFrame(kGLTestWidth, kGLTestHeight);
	drawPicture();
	ASSERT_TRUE(picture.load(folder / "blue.png"));
	// The frame draws what it recorded, as drawing at once would have.
	EXPECT_TRUE(renderer.endFrame());
	glTestWindow().swapBuffers();
	EXPECT_EQ(screen->pixel(960, 10), kWhite);
	EXPECT_EQ(screen->pixel(960, 540), kRed);

	EXPECT_TRUE(frame());
	EXPECT_EQ(screen->pixel(960, 540), kBlue);
}
