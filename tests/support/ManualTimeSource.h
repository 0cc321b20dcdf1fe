#pragma once
// A time source that moves only when a test says so; sleeping jumps to the target at once.

#include "ofClock.h"

#include <cstdint>
#include <memory>

class ManualTimeSource : public ofTimeSource {
public:
	int64_t nowNanos() override { return now; }
	void sleepUntilNanos(int64_t target) override {
		if (target > now) now = target;
	}
	void advanceNanos(int64_t nanos) { now += nanos; }
	void advanceSeconds(double seconds) { now += static_cast<int64_t>(seconds * 1e9 + 0.5); }

private:
	int64_t now = 1000000000; // an arbitrary non-zero origin
};

// Installs a manual source for one test and restores the machine's clock afterwards.
class ManualClockScope {
public:
	ManualClockScope() : source(std::make_shared<ManualTimeSource>()) { ofSetTimeSource(source); }
	~ManualClockScope() { ofSetTimeSource(nullptr); }
	ManualTimeSource & operator*() const { return *source; }
	ManualTimeSource * operator->() const { return source.get(); }

private:
	std::shared_ptr<ManualTimeSource> source;
};
