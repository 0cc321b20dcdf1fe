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
	clockState().tickPeriod = period;
	ofResetElapsedTimeCounter();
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
	clockState().tickPeriod = framesPerSecond > 0 ? 1000000000LL / framesPerSecond : 0;
	clockState().nextTick = 0;
}

void ofWaitForNextFrameTick() {
	ClockState & state = clockState();
	if (state.tickPeriod <= 0) {
		return;
	}
	const int64_t now = state.source->nowNanos();
	// A frame that overran by more than a period starts the timer afresh instead of
	// rushing through the missed ticks.
	if (state.nextTick == 0 || now - state.nextTick > state.tickPeriod) {
		state.nextTick = now + state.tickPeriod;
	}
	if (now < state.nextTick) {
		state.source->sleepUntilNanos(state.nextTick);
	}
	state.nextTick += state.tickPeriod;
}

void ofMarkFrameEnd() {
	ClockState & state = clockState();
	const int64_t now = state.source->nowNanos();
	state.lastFrameNanos = state.hasMark ? now - state.lastMark : 0;
	state.lastMark = now;
	state.hasMark = true;
}
