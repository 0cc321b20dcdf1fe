#pragma once
// A window without a screen for main-loop tests: it writes each call the loop makes into a
// shared call list and delivers scripted input, one script entry per poll.

#include "ofAppBaseWindow.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class RecordingWindow : public ofAppBaseWindow {
public:
	using Input = std::function<void(RecordingWindow & window)>;

	explicit RecordingWindow(std::vector<std::string> & calls)
		: calls(calls) {}

	// Entry i runs inside the i-th poll; later polls deliver nothing.
	std::vector<Input> inputPerPoll;
	// Set by a script entry, as the system does when the user closes the window.
	bool closeFlag = false;
	bool context = true;
	int width = 1920;
	int height = 1080;
	// What finishRender answers: false as for a frame that repeats the one on screen.
	bool drawsFrames = true;

	// What the window library's callbacks would do for real input.
	void pressKey(int key) {
		if (onKeyPressed) onKeyPressed(key);
	}
	void releaseKey(int key) {
		if (onKeyReleased) onKeyReleased(key);
	}
	void moveMouse(int x, int y) {
		if (onMouseMoved) onMouseMoved(x, y);
	}

	bool hasContext() const override { return context; }
	void makeContextCurrent() override { calls.push_back("makeContextCurrent"); }
	bool closeRequested() override {
		calls.push_back("closeRequested");
		return closeFlag;
	}
	void requestClose() override { calls.push_back("requestClose"); }
	void close() override { calls.push_back("close"); }
	void showFullscreen() override { calls.push_back("showFullscreen"); }
	int getWidth() override { return width; }
	int getHeight() override { return height; }
	void hideCursor() override { calls.push_back("hideCursor"); }
	void startRender() override { calls.push_back("startRender"); }
	bool finishRender() override {
		calls.push_back("finishRender");
		return drawsFrames;
	}
	void swapBuffers() override { calls.push_back("swapBuffers"); }
	void pollEvents() override {
		calls.push_back("pollEvents");
		if (polls < inputPerPoll.size()) {
			inputPerPoll[polls](*this);
		} else if (polls >= kRunawayPolls) {
			// A loop that should have ended long ago is closed, so the test fails instead of hanging.
			calls.push_back("runaway");
			closeFlag = true;
		}
		++polls;
	}

private:
	static constexpr std::size_t kRunawayPolls = 100;
	std::vector<std::string> & calls;
	std::size_t polls = 0;
};
