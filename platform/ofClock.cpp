#include "ofClock.h"

#include <chrono>
#include <thread>

namespace {

struct ClockState {
	std::shared_ptr<ofTimeSource> source = std::make_shared<ofSteadyTimeSource>();
	int64_t origin = 0;
	bool hasMark = false;
	int64_t lastMark = 0;
	int64_t lastFrameNanos = 0;
	int64_t tickPeriod = 0;
	int64_t nextTick = 0;
};

ClockState & clockState() {
	static ClockState state;
	return state;
}

} // namespace

int64_t ofSteadyTimeSource::nowNanos() {
	return std::chrono::duration_cast<std::chrono::nanoseconds>(
		std::chrono::steady_clock::now().time_since_epoch())
		.count();
}

void ofSteadyTimeSource::sleepUntilNanos(int64_t target) {
	std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(target)));
}

void ofSetTimeSource(std::shared_ptr<ofTimeSource> source) {
	const int64_t period = clockState().tickPeriod;
	clockState() = ClockState();
	clockState().source = source ? std::move(source) : std::make_shared<ofSteadyTimeSource>();
	ofResetElapsedTimeCounter();
	clockState().tickPeriod = period;
	clockState().nextTick = clockState().origin + period;
}

void ofResetElapsedTimeCounter() {
	clockState().origin = clockState().source->nowNanos();
}

float ofGetElapsedTimef() {
	const int64_t elapsed = clockState().source->nowNanos() - clockState().origin;
	return static_cast<float>(static_cast<double>(elapsed) / 1e9);
}

double ofGetLastFrameTime() {
	return static_cast<double>(clockState().lastFrameNanos) / 1e9;
}

void ofSetFrameRate(int framesPerSecond) {
	ClockState & state = clockState();
	state.tickPeriod = framesPerSecond > 0 ? 1000000000LL / framesPerSecond : 0;
	// The pacing timer starts now; its ticks keep to this grid.
	state.nextTick = state.source->nowNanos() + state.tickPeriod;
}

void ofWaitForNextFrameTick() {
	ClockState & state = clockState();
	if (state.tickPeriod <= 0) {
		return;
	}
	const int64_t now = state.source->nowNanos();
	if (now < state.nextTick) {
		state.source->sleepUntilNanos(state.nextTick);
		state.nextTick += state.tickPeriod;
		return;
	}
	// A frame longer than a period finds the tick already passed and goes on at once, as
	// with a timer that has fired; waiting a whole period more would only slow a slow frame.
	state.nextTick += ((now - state.nextTick) / state.tickPeriod + 1) * state.tickPeriod;
}

void ofMarkFrameEnd() {
	ClockState & state = clockState();
	const int64_t now = state.source->nowNanos();
	state.lastFrameNanos = state.hasMark ? now - state.lastMark : 0;
	state.lastMark = now;
	state.hasMark = true;
}
