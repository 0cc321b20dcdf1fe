// The main loop: order of hooks, first-frame full-screen switch, Escape, close request, exit status, failing hooks,
// frame time and pacing, with frames drawn or left out.
#include "LogRecorder.h"
#include "ManualTimeSource.h"
#include "RecordingWindow.h"
#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofClock.h"
#include "ofMainLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class RecordingApp : public ofBaseApp {
public:
	explicit RecordingApp(std::vector<std::string> & calls)
		: calls(calls) {}
	~RecordingApp() override { calls.push_back("~app"); }

	void setup() override {
		calls.push_back("setup");
		if (onSetup) onSetup();
	}
	void update() override {
		calls.push_back("update");
		if (onUpdate) onUpdate();
	}
	void draw() override { calls.push_back("draw"); }
	void exit() override { calls.push_back("exit"); }
	void keyPressed(int key) override {
		calls.push_back("keyPressed " + std::to_string(key));
		if (onKeyPressed) onKeyPressed();
	}
	void keyReleased(int key) override { calls.push_back("keyReleased " + std::to_string(key)); }
	void mouseMoved(int x, int y) override { calls.push_back("mouseMoved " + std::to_string(x) + "," + std::to_string(y)); }

	std::function<void()> onSetup;
	std::function<void()> onUpdate;
	std::function<void()> onKeyPressed;

private:
	std::vector<std::string> & calls;
};

const std::vector<std::string> kFirstIteration = {"closeRequested", "makeContextCurrent", "update", "showFullscreen",
	"startRender", "draw", "finishRender", "swapBuffers", "pollEvents"};
const std::vector<std::string> kLaterIteration = {"closeRequested", "makeContextCurrent", "update", "startRender",
	"draw", "finishRender", "swapBuffers", "pollEvents"};

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
	std::vector<std::string> all;
	for (const auto & part : parts) {
		all.insert(all.end(), part.begin(), part.end());
	}
	return all;
}

void pressEscape(RecordingWindow & window) {
	window.pressKey(OF_KEY_ESC);
}

class MainLoopTest : public ::testing::Test {
protected:
	~MainLoopTest() override { ofGetMainLoop().escapeQuitsApp = true; }

	int run() {
		ofGetMainLoop().addWindow(window);
		return ofGetMainLoop().run(std::shared_ptr<ofBaseApp>(app.release()));
	}

	long count(const std::string & call) const { return std::count(calls.begin(), calls.end(), call); }

	ManualClockScope clock;
	std::vector<std::string> calls;
	std::shared_ptr<RecordingWindow> window = std::make_shared<RecordingWindow>(calls);
	std::unique_ptr<RecordingApp> app = std::make_unique<RecordingApp>(calls);
};

TEST_F(MainLoopTest, SetupOnceThenIterationsUntilEscape) {
	window->inputPerPoll = {[](RecordingWindow &) {}, pressEscape};

	EXPECT_EQ(run(), 0);

	// The window is shown only after the first update and before the first draw; the app's
	// key hook sees Escape before the platform's own handling asks the window to close; no
	// hook runs after that iteration, and the app's exit hook comes before its destruction.
	EXPECT_EQ(calls, concat({{"makeContextCurrent", "setup"}, kFirstIteration, kLaterIteration,
						 {"keyPressed 27", "requestClose", "exit", "~app", "close"}}));
}

TEST_F(MainLoopTest, CloseRequestDropsTheAppWithoutAnotherFrame) {
	window->inputPerPoll = {[](RecordingWindow & w) { w.closeFlag = true; }};

	EXPECT_EQ(run(), 0);

	// Closed by the system, the app goes with its window: no exit hook, no update.
	EXPECT_EQ(calls, concat({{"makeContextCurrent", "setup"}, kFirstIteration, {"closeRequested", "~app", "close"}}));
}

TEST_F(MainLoopTest, OtherInputLeavesTheLoopRunning) {
	window->inputPerPoll = {
		[](RecordingWindow & w) {
			w.pressKey('a');
			w.pressKey(OF_KEY_RETURN);
			w.pressKey(OF_KEY_MODIFIER + 290); // a key without a character
			w.releaseKey('a');
			w.releaseKey(OF_KEY_ESC);
			w.moveMouse(10, 20);
		},
		[](RecordingWindow &) {},
		pressEscape,
	};

	EXPECT_EQ(run(), 0);

	EXPECT_EQ(count("update"), 3);
	EXPECT_EQ(count("draw"), 3);
	EXPECT_EQ(count("requestClose"), 1);
	EXPECT_EQ(count("keyReleased 27"), 1);
	EXPECT_EQ(count("mouseMoved 10,20"), 1);
	EXPECT_EQ(count("runaway"), 0);
}

TEST_F(MainLoopTest, EscapeRepeatedWithinOnePollEndsAfterThatIteration) {
	window->inputPerPoll = {[](RecordingWindow & w) {
		for (int i = 0; i < 3; ++i) w.pressKey(OF_KEY_ESC);
	}};

	EXPECT_EQ(run(), 0);

	EXPECT_EQ(count("update"), 1);
	EXPECT_EQ(count("keyPressed 27"), 3);
}

TEST_F(MainLoopTest, ExitCallEndsAfterTheCurrentIterationWithItsStatus) {
	int updates = 0;
	app->onUpdate = [&updates] {
		if (++updates == 2) ofExit(3);
	};

	EXPECT_EQ(run(), 3);

	// The iteration that made the call still draws and polls.
	EXPECT_EQ(calls, concat({{"makeContextCurrent", "setup"}, kFirstIteration,
						 {"closeRequested", "makeContextCurrent", "update", "requestClose", "startRender", "draw",
							 "finishRender", "swapBuffers", "pollEvents", "exit", "~app", "close"}}));
}

TEST_F(MainLoopTest, AHookThatRunsOutOfMemoryIsCutShortAndTheLoopGoesOn) {
	LogRecorder log;
	int updates = 0;
	app->onUpdate = [&updates] {
		if (++updates == 1) throw std::bad_alloc();
		if (updates == 2) throw std::length_error("vector::reserve");
	};
	app->onKeyPressed = [] { throw std::bad_alloc(); };
	window->inputPerPoll = {[](RecordingWindow &) {}, [](RecordingWindow &) {}, pressEscape};

	EXPECT_EQ(run(), 0);

	// Every frame still draws, swaps and polls; each failure leaves one line, and Escape still
	// ends the loop when the app's key hook fails on it.
	EXPECT_EQ(calls, concat({{"makeContextCurrent", "setup"}, kFirstIteration, kLaterIteration, kLaterIteration,
						 {"keyPressed 27", "requestClose", "exit", "~app", "close"}}));
	EXPECT_EQ(log.lines(), (std::vector<std::string>{"[ error ] ofMainLoop: update(): out of memory, the rest of it is skipped",
							   "[ error ] ofMainLoop: update(): vector::reserve, the rest of it is skipped",
							   "[ error ] ofMainLoop: keyPressed(): out of memory, the rest of it is skipped"}));
}

TEST_F(MainLoopTest, SetupThatThrowsEndsTheProgramWithOneLineBeforeAnyUpdate) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	app->onSetup = [] { throw std::bad_alloc(); };
	app->onUpdate = [] { _exit(4); };

	EXPECT_EXIT(run(), ::testing::ExitedWithCode(EXIT_FAILURE),
		"^\\[ error \\] ofMainLoop: setup\\(\\): out of memory, the program ends\n$");
}

TEST_F(MainLoopTest, AppKeyHookEndsTheLoopOnEscapeOnly) {
	ofGetMainLoop().escapeQuitsApp = false;
	auto scanshowApp = std::make_shared<ofApp>();
	ofGetMainLoop().addWindow(window);
	const int otherKeys[] = {'a', ' ', OF_KEY_RETURN, OF_KEY_MODIFIER + 256, 26, 28};
	for (int key : otherKeys) {
		scanshowApp->keyPressed(key);
	}
	EXPECT_EQ(count("requestClose"), 0);
	scanshowApp->keyPressed(OF_KEY_ESC);
	EXPECT_EQ(count("requestClose"), 1);
	ofGetMainLoop().addWindow(nullptr);
}

TEST_F(MainLoopTest, ElapsedTimeCountsFromTheOriginAndFirstFrameTimesAreZero) {
	std::vector<float> elapsed;
	std::vector<double> frameTimes;
	app->onSetup = [this] {
		ofSetFrameRate(60);
		clock->advanceSeconds(0.25); // start-up work
	};
	app->onUpdate = [&] {
		elapsed.push_back(ofGetElapsedTimef());
		frameTimes.push_back(ofGetLastFrameTime());
		clock->advanceSeconds(0.005);
	};
	window->inputPerPoll = {[](RecordingWindow &) {}, [](RecordingWindow &) {}, pressEscape};

	run();

	ASSERT_EQ(elapsed.size(), 3u);
	EXPECT_EQ(elapsed[0], 0.25f); // includes the start-up hook's time
	EXPECT_EQ(frameTimes[0], 0.0); // no frame has ended yet
	EXPECT_LT(frameTimes[1], 0.001); // the count starts within the first frame
	EXPECT_GT(frameTimes[2], 0.0);
	EXPECT_NEAR(elapsed[2] - elapsed[1], frameTimes[2], 1e-6);
}

struct PacingCase {
	int frameRate;
	double workSec; // time an update takes
	double expectedFrameSec;
};

TEST_F(MainLoopTest, FramesLastOneTickOrTheirWorkWhenLongerDrawnOrNot) {
	const double tick = 16666666e-9; // 1/60 s in whole nanoseconds
	const PacingCase cases[] = {
		{60, 0.005, tick}, // a short frame waits for the tick
		{60, 0.040, 0.040}, // a long one finds the tick passed and goes on at once
		{0, 0.005, 0.005}, // no pacing
	};
	for (const PacingCase & c : cases) {
		// A frame that repeats the picture on screen is not swapped, and lasts as long.
		for (const bool drawn : {true, false}) {
			SCOPED_TRACE("frame rate " + std::to_string(c.frameRate) + ", work " + std::to_string(c.workSec)
				+ (drawn ? ", drawn" : ", not drawn"));
			calls.clear();
			app = std::make_unique<RecordingApp>(calls);
			window = std::make_shared<RecordingWindow>(calls);
			window->drawsFrames = drawn;
			std::vector<double> frameTimes;
			app->onSetup = [&] { ofSetFrameRate(c.frameRate); };
			app->onUpdate = [&] {
				frameTimes.push_back(ofGetLastFrameTime());
				clock->advanceSeconds(c.workSec);
			};
			window->inputPerPoll.assign(7, [](RecordingWindow &) {});
			window->inputPerPoll.push_back(pressEscape);

			run();

			EXPECT_EQ(frameTimes.size(), 8u);
			EXPECT_EQ(count("draw"), 8);
			EXPECT_EQ(count("swapBuffers"), drawn ? 8 : 0);
			// From the fourth frame on the loop runs steadily.
			for (std::size_t i = 3; i < frameTimes.size(); ++i) {
				SCOPED_TRACE(testing::Message() << "update " << i);
				EXPECT_NEAR(frameTimes[i], c.expectedFrameSec, 1e-12);
			}
		}
	}
}

TEST(RunApp, WithoutAWindowNoHookRunsAndTheExitStatusIsNonZero) {
	class ExitingApp : public ofBaseApp {
		void setup() override { _exit(3); }
		void update() override { _exit(4); }
	};
	// A fresh process: other tests of this binary may have made a real window.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	std::vector<std::string> calls;
	auto window = std::make_shared<RecordingWindow>(calls);
	window->context = false;

	EXPECT_EXIT(
		{
			ofGetMainLoop().addWindow(window);
			ofRunApp(new ExitingApp());
		},
		::testing::ExitedWithCode(EXIT_FAILURE), "");
}

} // namespace
