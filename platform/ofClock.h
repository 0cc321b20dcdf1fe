#pragma once
// Elapsed time, last-frame duration and frame pacing, all read from one time source
// that tests replace to drive time by hand.

#include <cstdint>
#include <memory>

class ofTimeSource {
public:
	virtual ~ofTimeSource() = default;
	// Monotonic nanoseconds from an arbitrary origin.
	virtual int64_t nowNanos() = 0;
	virtual void sleepUntilNanos(int64_t target) = 0;
};

// The steady clock of the machine; the source in use unless a test sets another.
class ofSteadyTimeSource : public ofTimeSource {
public:
	int64_t nowNanos() override;
	void sleepUntilNanos(int64_t target) override;
};

// Replaces the source and restarts the elapsed-time origin, the frame marks and the pacing.
void ofSetTimeSource(std::shared_ptr<ofTimeSource> source);

// Sets the origin of the elapsed-time clock to the present moment.
void ofResetElapsedTimeCounter();

// Seconds since the origin: whole nanoseconds divided by 1e9 in double, rounded to float.
float ofGetElapsedTimef();

// Seconds between the two most recent end-of-frame marks; 0 before the second mark.
double ofGetLastFrameTime();

// Frames per second that the pacing waits for; 0 or less turns pacing off.
void ofSetFrameRate(int framesPerSecond);

// Called by the main loop after the draw hook: waits for the next tick of the pacing timer.
void ofWaitForNextFrameTick();

// Called by the main loop before the buffer swap.
void ofMarkFrameEnd();
