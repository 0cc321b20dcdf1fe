// The real program on a virtual screen: its window covers the screen, Escape and the close request end it with status 0, other input does nothing, and a failed window creation ends it cleanly.
#include "E2ESession.h"
#include "Polling.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Magenta is painted before the program starts so any pixel its window leaves uncovered stands out
// against the required black.
const Rgb kBlack{0, 0, 0};
const Rgb kMagenta{255, 0, 255};

// Names directly inside the folder, not below it; a missing or unreadable folder gives an empty
// set because the error code form of the iterator does not throw.
std::set<std::string> entriesOf(const std::filesystem::path & folder) {
	std::set<std::string> names;
	std::error_code error;
	for (const auto & entry : std::filesystem::directory_iterator(folder, error)) {
		names.insert(entry.path().filename().string());
	}
	return names;
}

// Looks for the tag anywhere in what stderr holds so far.
bool hasErrorLine(const AppProcess & app) {
	return app.text(Output::Stderr).find("[ error ]") != std::string::npos;
}

struct ScreenSize {
	int width;
	int height;
};

// Google Test uses this to print a parameter in failure messages, as "1920x1080", instead of raw
// bytes.
void PrintTo(const ScreenSize & size, std::ostream * out) {
	*out << size.width << "x" << size.height;
}

class WindowCoverage : public ::testing::TestWithParam<ScreenSize> {};

// The screen is first shown to be all magenta with a visible cursor, so the later checks can pass
// only through the program.
TEST_P(WindowCoverage, WindowCoversTheWholeScreenInBlackWithTheCursorHidden) {
	const ScreenSize size = GetParam();
	E2ESession session(size.width, size.height);
	ASSERT_TRUE(session.display.connected()) << "no virtual screen";
	// Whatever the window leaves uncovered shows magenta.
	session.display.fillRoot(kMagenta);
	ASSERT_EQ(session.display.capture().countOtherThan(kMagenta), 0u);
	ASSERT_FALSE(session.display.cursorHidden());

	AppProcess & app = session.start();
	const unsigned long window = session.waitForWindow();
	ASSERT_NE(window, 0u) << app.text(Output::Stderr);

	const std::optional<WindowGeometry> shape = session.display.geometry(window);
	ASSERT_TRUE(shape);
	EXPECT_EQ(shape->x, 0);
	EXPECT_EQ(shape->y, 0);
	EXPECT_EQ(shape->width, size.width);
	EXPECT_EQ(shape->height, size.height);

	// Kept outside the lambda so the failure message gives the count from the last capture.
	std::size_t uncovered = 0;
	EXPECT_TRUE(waitUntil(
		[&] {
			uncovered = session.display.capture().countOtherThan(kBlack);
			return uncovered == 0;
		},
		10s))
		<< uncovered << " pixels are not black";
	EXPECT_TRUE(session.display.cursorHidden()) << "cursor shown over the window";
	EXPECT_FALSE(hasErrorLine(app)) << app.text(Output::Stderr);

	// Ending the program by Escape here also checks it exits with status 0.
	session.display.tapKey("Escape");
	EXPECT_EQ(app.waitForExit(10s), 0);
}

// Two screen shapes, so a window fixed at one size fails on the other; the generator names the
// cases like "1920x1080".
INSTANTIATE_TEST_SUITE_P(ScreenSizes, WindowCoverage, ::testing::Values(ScreenSize{1920, 1080}, ScreenSize{1280, 1024}),
	[](const ::testing::TestParamInfo<ScreenSize> & info) {
		return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
	});

class RunningProgram : public ::testing::Test {
protected:
	// A failed ASSERT in SetUp stops the test body from running.
	void SetUp() override {
		ASSERT_TRUE(session.display.connected()) << "no virtual screen";
		session.start();
		window = session.waitForWindow();
		ASSERT_NE(window, 0u) << session.app->text(Output::Stderr);
	}

	E2ESession session{1280, 1024};
	unsigned long window = 0;
};

TEST_F(RunningProgram, EscapeEndsItWithStatusZeroLeavingItsFilesAlone) {
	// A file that is not an image is put in the scan folder; neither it nor the settings may
	// change when the program ends.
	session.sandbox.writeDataFile("scans/notes.txt", "not an image");
	const std::string settingsBefore = session.sandbox.readDataFile("settings.json");
	const std::set<std::string> scansBefore = entriesOf(session.sandbox.scanFolder());

	session.display.tapKey("Escape");

	EXPECT_EQ(session.app->waitForExit(10s), 0);
	EXPECT_FALSE(hasErrorLine(*session.app)) << session.app->text(Output::Stderr);
	EXPECT_EQ(session.sandbox.readDataFile("settings.json"), settingsBefore);
	EXPECT_EQ(entriesOf(session.sandbox.scanFolder()), scansBefore);
}

TEST_F(RunningProgram, OtherKeysReleasesAndMouseInputChangeNothing) {
	AppProcess & app = *session.app;
	// Waiting for full black first lets the output and stderr snapshots start from a program that
	// has already drawn.
	ASSERT_TRUE(waitUntil([&] { return session.display.capture().countOtherThan(kBlack) == 0; }, 10s));
	const std::string stdoutBefore = app.text(Output::Stdout);
	const std::string stderrBefore = app.text(Output::Stderr);

	// Each key is pressed and released in turn; none of them may end the program.
	for (const char * key : {"a", "space", "Return", "BackSpace", "Tab", "F1", "Left", "Delete", "KP_Enter", "q"}) {
		session.display.tapKey(key);
	}
	session.display.pressKey("Shift_L");
	session.display.tapKey("a");
	session.display.releaseKey("Shift_L");
	session.display.releaseKey("Escape"); // a release without its press
	// Moves from (0, 0) to (1050, 840) in steps of 150 by 120, all inside 1280x1024.
	for (int i = 0; i < 8; ++i) {
		session.display.moveMouse(i * 150, i * 120);
	}
	session.display.clickMouse(1);
	session.display.clickMouse(3);

	// Give it many frames to react wrongly; then it must still run, unchanged.
	EXPECT_FALSE(waitUntil([&] { return !app.running(); }, 500ms)) << "ended with " << *app.waitForExit(0ms);
	EXPECT_EQ(app.text(Output::Stdout), stdoutBefore);
	EXPECT_EQ(app.text(Output::Stderr), stderrBefore);
	EXPECT_EQ(session.display.capture().countOtherThan(kBlack), 0u);
	const std::optional<WindowGeometry> shape = session.display.geometry(window);
	ASSERT_TRUE(shape);
	EXPECT_TRUE(shape->viewable) << "window hidden";

	session.display.tapKey("Escape");
	EXPECT_EQ(app.waitForExit(10s), 0);
}

TEST_F(RunningProgram, CloseRequestEndsItWithStatusZero) {
	// Unlike Escape, this reaches the program as a request on its window, not as key input.
	session.display.sendCloseRequest(window);

	EXPECT_EQ(session.app->waitForExit(10s), 0);
	EXPECT_FALSE(hasErrorLine(*session.app)) << session.app->text(Output::Stderr);
}

TEST(WindowCreationFailure, ErrorLinesOnStderrAndAFailureStatus) {
	XvfbServer screenWithoutGL(640, 480, false);
	ASSERT_FALSE(screenWithoutGL.display().empty());
	struct Case {
		const char * name;
		std::string display; // empty: no DISPLAY at all
		std::vector<std::string> expectedStderr;
	};
	const Case cases[] = {
		{"no display", "",
			{"[ error ] ofAppGLFWWindow: 65544: X11: The DISPLAY environment variable is missing",
				"[ error ] ofAppGLFWWindow: couldn't init GLFW"}},
		{"unreachable display", ":4093",
			{"[ error ] ofAppGLFWWindow: 65544: X11: Failed to open display :4093",
				"[ error ] ofAppGLFWWindow: couldn't init GLFW"}},
		{"display without OpenGL", screenWithoutGL.display(),
			{"[ error ] ofAppGLFWWindow: 65542: GLX: GLX extension not found",
				"[ error ] ofAppGLFWWindow: couldn't create GLFW window"}},
	};
	// One sandbox serves all three cases in turn.
	AppSandbox sandbox;
	for (const Case & c : cases) {
		SCOPED_TRACE(c.name);
		AppProcess app(sandbox.program(), sandbox.folder(), c.display);

		// Each failure must end the program with status 1 within five seconds.
		EXPECT_EQ(app.waitForExit(5s), 1);
		// The reader thread can still be appending after exit, so waiting for the last expected
		// line comes before the exact comparison of lines.
		EXPECT_TRUE(app.waitForText(Output::Stderr, c.expectedStderr.back(), 1s));
		EXPECT_EQ(app.lines(Output::Stderr), c.expectedStderr);
		EXPECT_EQ(app.text(Output::Stdout), ""); // no hook ran
	}
}

} // namespace
